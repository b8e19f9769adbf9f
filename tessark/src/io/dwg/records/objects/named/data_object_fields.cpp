// The rows of the indexes, layer filter, VBA project, data tables and
// links, and the document objects.
#include "io/dwg/records/objects/named/data_object_fields.hpp"

#include <array>
#include <string_view>

#include "io/dwg/records/objects/named_objects.hpp"

namespace tessark {

namespace {

// The kinds have no version of their own: a target takes them while its
// drawing has their class.
constexpr DwgVersion kEveryDataObjectVersion = DwgVersion::AC1012;

struct SpatialIndexMember {
    using Model = SpatialIndex;
    static constexpr std::string_view class_name = "SPATIAL_INDEX";
    static constexpr DwgVersion first_version = kEveryDataObjectVersion;
    template <class C, class K, class Env>
    static void fields(C& c, K& k, Env&) {
        spatial_index_fields(c, k);
    }
};

struct LayerFilterMember {
    using Model = LayerFilter;
    static constexpr std::string_view class_name = "LAYERFILTER";
    static constexpr DwgVersion first_version = kEveryDataObjectVersion;
    template <class C, class K, class Env>
    static void fields(C& c, K& k, Env&) {
        layer_filter_fields(c, k);
    }
};

struct PartialViewingIndexMember {
    using Model = PartialViewingIndex;
    static constexpr std::string_view class_name = "PARTIAL_VIEWING_INDEX";
    static constexpr DwgVersion first_version = kEveryDataObjectVersion;
    template <class C, class K, class Env>
    static void fields(C& c, K& k, Env&) {
        partial_viewing_index_fields(c, k);
    }
};

// R2000 and later: older files have no VBA project.
struct VbaProjectMember {
    using Model = VbaProject;
    static constexpr std::string_view class_name = "VBA_PROJECT";
    static constexpr DwgVersion first_version = DwgVersion::AC1015;
    template <class C, class K, class Env>
    static void fields(C& c, K& k, Env&) {
        vba_project_fields(c, k);
    }
};

struct TvDevicePropertiesMember {
    using Model = TvDeviceProperties;
    static constexpr std::string_view class_name = "TVDEVICEPROPERTIES";
    static constexpr DwgVersion first_version = kEveryDataObjectVersion;
    template <class C, class K, class Env>
    static void fields(C& c, K& k, Env&) {
        tv_device_properties_fields(c, k);
    }
};

struct ContextDataManagerMember {
    using Model = ContextDataManager;
    static constexpr std::string_view class_name = "CONTEXTDATAMANAGER";
    static constexpr DwgVersion first_version = kEveryDataObjectVersion;
    template <class C, class K, class Env>
    static void fields(C& c, K& k, Env&) {
        context_data_manager_fields(c, k);
    }
};

struct DataTableMember {
    using Model = DataTable;
    static constexpr std::string_view class_name = "DATATABLE";
    // The class name DXF files give it.
    static constexpr std::array<std::string_view, 1> read_names = {"ACDBDATATABLE"};
    static constexpr DwgVersion first_version = kEveryDataObjectVersion;
    template <class C, class K, class Env>
    static void fields(C& c, K& k, Env&) {
        data_table_fields(c, k);
    }
};

struct DataLinkMember {
    using Model = DataLink;
    static constexpr std::string_view class_name = "DATALINK";
    static constexpr DwgVersion first_version = kEveryDataObjectVersion;
    template <class C, class K, class Env>
    static void fields(C& c, K& k, Env&) {
        data_link_fields(c, k);
    }
};

// The document objects of a mechanical add-on. The command history and
// the scope end in a list that runs to the end of the record's data, which
// only records from R2000 on delimit.
struct CommandHistoryMember {
    using Model = CommandHistory;
    static constexpr std::string_view class_name = "ACMECOMMANDHISTORY";
    static constexpr DwgVersion first_version = DwgVersion::AC1015;
    template <class C, class K, class Env>
    static void fields(C& c, K& k, Env&) {
        command_history_fields(c, k);
    }
};

struct ScopeMember {
    using Model = Scope;
    static constexpr std::string_view class_name = "ACMESCOPE";
    static constexpr DwgVersion first_version = DwgVersion::AC1015;
    template <class C, class K, class Env>
    static void fields(C& c, K& k, Env&) {
        scope_fields(c, k);
    }
};

struct StateManagerMember {
    using Model = StateManager;
    static constexpr std::string_view class_name = "ACMESTATEMGR";
    static constexpr DwgVersion first_version = kEveryDataObjectVersion;
    template <class C, class K, class Env>
    static void fields(C& c, K& k, Env&) {
        state_manager_fields(c, k);
    }
};

// Its version, and the record as read: the writer copies that into a file
// of its own version and writes the version alone elsewhere.
struct DocumentOptionsMember {
    using Model = DocumentOptions;
    static constexpr std::string_view class_name = "CSACDOCUMENTOPTIONS";
    static constexpr DwgVersion first_version = kEveryDataObjectVersion;
    template <class C, class K, class Env>
    static void fields(C& c, K& k, Env& env) {
        c.bs(k.class_version);
        if constexpr (C::kReading) {
            k.source_bytes = env.args.reader.copy_record_bytes();
            k.handle_stream_bits = env.args.reader.handle_stream_bits;
            k.source_version = static_cast<std::uint8_t>(env.args.out.source_version);
            // The rest of the record is not described: it is taken whole
            // above, so the fields read end here.
            ObjectReader& r = env.args.reader;
            const std::int64_t end = r.main_end_bit > 0 ? r.main_end_bit : r.handles_start_bit;
            if (end > 0) r.main.set_position(static_cast<std::uint64_t>(end));
            if (r.handles) r.handles->set_position(r.handles->position() + r.handles->remaining_bits());
        }
    }
};

using F = NamedObjectFamily;

constexpr NamedObjectRow kDataObjectRows[] = {
    family_row<F, SpatialIndexMember>(),
    family_row<F, LayerFilterMember>(),
    family_row<F, PartialViewingIndexMember>(),
    family_row<F, VbaProjectMember>(),
    family_row<F, TvDevicePropertiesMember>(),
    family_row<F, ContextDataManagerMember>(),
    family_row<F, DataTableMember>(),
    family_row<F, DataLinkMember>(),
    family_row<F, CommandHistoryMember>(),
    family_row<F, ScopeMember>(),
    family_row<F, StateManagerMember>(),
    family_row<F, DocumentOptionsMember>(),
};

}  // namespace

std::span<const NamedObjectRow> data_object_rows() { return kDataObjectRows; }

}  // namespace tessark
