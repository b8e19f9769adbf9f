#pragma once
// Dictionaries: DICTIONARY, ACDBDICTIONARYWDFLT and DICTIONARYVAR bodies,
// read and written through one field description each.
#include <string>
#include <string_view>

#include "io/dwg/dwg_stream_readers/object_reader.hpp"
#include "io/dwg/records/codec/record_codec.hpp"
#include "io/dwg/records/objects/described_objects.hpp"
#include "objects/dictionary.hpp"

namespace tessark {

class RecordHandleCodec;

// The body of a DICTIONARY record after the common object data: the entries
// as (name, handle) pairs in record order, repeated names included, and the
// version-dependent fields: the cloning flag (from AC1015; 0 before) and the
// hard-owner byte (AC1014 and from AC1015; false for AC1012). Handle and
// owner stay 0; the caller sets them from the common data. Never fails: a
// short record gives fewer or empty entries.
Dictionary decode_dictionary(ObjectReader& reader, FormatFamily family);

// An entry name as the drawing keeps it: cut before the first control
// character (U+0000 to U+001F, U+007F to U+009F); every other character,
// non-ASCII letters included, is kept.
std::string cut_at_control_character(std::string_view name);

void read_body(RecordReadCodec& c, Dictionary& d);
void write_body(RecordWriteCodec& c, const Dictionary& d);
void visit_body(RecordHandleCodec& c, Dictionary& d);
void read_body(RecordReadCodec& c, DictionaryWithDefault& d);
void write_body(RecordWriteCodec& c, const DictionaryWithDefault& d);
void visit_body(RecordHandleCodec& c, DictionaryWithDefault& d);
void read_body(RecordReadCodec& c, DictionaryVariable& v);
void write_body(RecordWriteCodec& c, const DictionaryVariable& v);
void visit_body(RecordHandleCodec& c, DictionaryVariable& v);

namespace object_descriptors {

struct DictionaryDescriptor {
    using Model = Dictionary;
    static constexpr ObjectForm forms[] = {{42, "DICTIONARY", 42}};
    // Entries without a record in the target are left out; an R13/R14 file
    // written from another version does not take some root names.
    static void before_write(Dictionary& d, const ObjectWriter& w);
    static void after_write(ObjectWriter& w, const Dictionary& d);
};

struct DictionaryWithDefaultDescriptor {
    using Model = DictionaryWithDefault;
    static constexpr ObjectForm forms[] = {{120, "ACDBDICTIONARYWDFLT"}};
    static void before_write(DictionaryWithDefault& d, const ObjectWriter& w);
    static void after_write(ObjectWriter& w, const DictionaryWithDefault& d);
};

struct DictionaryVariableDescriptor {
    using Model = DictionaryVariable;
    static constexpr ObjectForm forms[] = {{121, "DICTIONARYVAR"}};
};

}  // namespace object_descriptors

}  // namespace tessark
