#pragma once
// The fields of the associative objects: one description per body, and one
// per part that several bodies share (the action, dependency, parameter and
// parameter-based parts, the typed value and value parameters, the
// dimension association's point references, the constraint nodes), run by
// the reading and the writing codec.
//
// Counts are bounded by the bits the record has left before any loop or
// allocation; a list longer than the kind keeps, a count that cannot fit,
// or data the description does not account for (an unknown constraint node)
// leaves the record not read exactly, and it is kept as it is.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "document/unicode_upper.hpp"
#include "io/dwg/records/codec/record_codec.hpp"
#include "io/dwg/records/entities/modeler_data_fields.hpp"
#include "objects/assoc_object.hpp"

namespace tessark {

// The most elements an associative list holds.
inline constexpr std::size_t kMaxAssocList = 100000;

namespace assoc_fields_detail {

// Marks the record being read as not read exactly (it is kept as it is).
template <class C>
void not_exact(C& c) {
    if constexpr (C::kReading) c.count_cannot_fit();
}

// The rest of the main data, kept as its bits: data of numbers only, which
// every version stores alike. A record with string data left is not read
// exactly.
template <class C, class V>
void rest_of_numbers(C& c, V& bits) {
    c.rest_bits(bits);
    if constexpr (C::kReading) {
        if (bits.total_bits == 0) bits = {};
        const ObjectReader& r = c.reader();
        if (r.strings && !r.strings->no_string_stream() && r.strings->string_bit_pos() >= 0 &&
            r.strings->string_end_bit() > r.strings->string_bit_pos())
            not_exact(c);
    }
}

// The main-data bits the record has left (reading only).
inline std::int64_t main_bits_left(RecordReadCodec& c) { return c.main_bits_left(); }

// Whether the main data holds more than the fields after the current
// position that `skip_rest` reads (reading only): false when reading them
// from here ends at the end of the main data, give or take a few pad bits.
template <class F>
bool more_than(RecordReadCodec& c, F&& skip_rest) {
    ObjectReader& r = c.reader();
    if (r.main.is_past_end()) return false;
    BitReader look = r.main;
    skip_rest(look);
    const std::int64_t end = std::min(r.main_end_bit > 0 ? r.main_end_bit : r.handles_start_bit,
                                      static_cast<std::int64_t>(r.main.end()) * 8);
    return !look.is_past_end() && end - static_cast<std::int64_t>(look.position()) >= 4;
}

// A BL count of a list whose items take at least `min_item_bits` of the
// main data, cut to the kind's ceiling.
template <class C>
std::size_t count(C& c, std::size_t n, unsigned min_item_bits) {
    std::size_t got = c.count_bl(n, min_item_bits);
    if (got > kMaxAssocList) {
        not_exact(c);
        got = kMaxAssocList;
    }
    return got;
}

template <class C, class Vec, class F>
void list(C& c, Vec& v, unsigned min_item_bits, F&& item) {
    c.items(v, count(c, v.size(), min_item_bits), item);
}

// A BL count and that many handles (each at least a byte of the handle stream).
template <class C, class Vec>
void handle_list(C& c, Vec& v, std::uint8_t code) {
    std::size_t n = c.count_bl_handles(v.size(), ~std::size_t{0});
    if (n > kMaxAssocList) {
        not_exact(c);
        n = kMaxAssocList;
    }
    c.items(v, n, [&](auto& h) { c.h(h, code); });
}

template <class C, class Vec>
void bl_list(C& c, Vec& v) {
    list(c, v, 2, [&](auto& x) { c.bl(x); });
}

template <class C, class Vec>
void text_list(C& c, Vec& v) {
    list(c, v, 1, [&](auto& x) { c.t(x); });
}

// A reference's value as the output will hold it (writing: null when the
// target does not receive the record), for the fields that depend on it.
template <class C>
Handle written(C& c, Handle h) {
    if constexpr (C::kReading)
        return h;
    else
        return c.reference(h);
}

template <class C, class A>
void doubles(C& c, A& v, std::size_t n) {
    if constexpr (C::kReading) v.assign(n, 0.0);
    for (std::size_t i = 0; i < n; ++i) {
        if constexpr (C::kReading) {
            c.bd(v[i]);
        } else {
            const double x = i < v.size() ? v[i] : 0.0;
            c.bd(x);
        }
    }
}

}  // namespace assoc_fields_detail

// --- shared parts ---------------------------------------------------------

template <class C, class V>
void assoc_typed_value_fields(C& c, V& v) {
    c.bs(v.code);
    switch (assoc_value_kind(v.code)) {
        case AssocValueKind::None: break;
        case AssocValueKind::Handle: c.h(v.handle, 5); break;
        case AssocValueKind::Text: c.t(v.text); break;
        case AssocValueKind::Int32: c.bl(v.integer); break;
        case AssocValueKind::Double: c.bd(v.real); break;
        case AssocValueKind::Int16: {
            std::int16_t s = C::kReading ? 0 : static_cast<std::int16_t>(v.integer);
            c.bs(s);
            if constexpr (C::kReading) v.integer = s;
            break;
        }
        case AssocValueKind::Byte: {
            std::uint8_t b = C::kReading ? 0 : static_cast<std::uint8_t>(v.integer);
            c.rc(b);
            if constexpr (C::kReading) v.integer = b;
            break;
        }
    }
}

// A list of value parameters whose count the caller has read.
template <class C, class Vec>
void assoc_value_params_fields(C& c, Vec& params, std::size_t n) {
    using namespace assoc_fields_detail;
    c.items(params, n, [&](auto& p) {
        c.bl(p.first_number);
        c.t(p.text);
        c.bl(p.second_number);
        list(c, p.values, 2, [&](auto& e) {
            assoc_typed_value_fields(c, e.value);
            c.h(e.handle, 4);
        });
        c.h(p.handle, 4);
    });
}

template <class C, class Vec>
void assoc_handle_entries_fields(C& c, Vec& v) {
    using namespace assoc_fields_detail;
    list(c, v, 1, [&](auto& e) {
        c.b(e.owned);
        c.h(e.handle, e.owned ? 3 : 4);
    });
}

template <class C, class A>
void assoc_action_part_fields(C& c, A& a) {
    using namespace assoc_fields_detail;
    c.bs(a.class_version);
    c.bl(a.status);
    c.h(a.soft_pointer, 4);
    c.h(a.owned_object, 3);
    c.bl(a.first_number);
    c.bl(a.second_number);
    assoc_handle_entries_fields(c, a.handle_entries);
    if (a.class_version > 1) {
        c.bs(a.owned_handles_short);
        handle_list(c, a.owned_handles, 3);
        c.bs(a.value_params_short);
        assoc_value_params_fields(c, a.value_params, count(c, a.value_params.size(), 6));
    }
}

template <class C, class D>
void assoc_dependency_part_fields(C& c, D& d) {
    c.bs(d.class_version);
    c.bl(d.status);
    for (auto& f : d.flags) c.b(f);
    c.bl(d.dependency_number);
    // Reference codes as the drawings store them: three pointers, then
    // the owned object.
    c.h(d.soft_pointer, 4);
    c.b(d.has_text);
    if (d.has_text) c.t(d.dependency_text);
    c.h(d.second_pointer, 4);
    c.h(d.third_pointer, 4);
    c.h(d.owned_object, 3);
    c.bl(d.last_number);
}

// Read and written only before AC1027.
template <class C, class P>
void assoc_param_based_part_fields(C& c, P& p) {
    using namespace assoc_fields_detail;
    if (c.ctx().version >= DwgVersion::AC1027) return;
    c.bl(p.first_number);
    c.bl(p.second_number);
    handle_list(c, p.handles, 3);
    c.bl(p.third_number);
    // The value parameters; a count of 0 is followed by nothing more (the
    // number and reference after the part belong to the body that holds it).
    const std::size_t n = count(c, p.value_params.size(), 6);
    if (n > 0) assoc_value_params_fields(c, p.value_params, n);
}

template <class C, class P>
void assoc_param_part_fields(C& c, P& p) {
    c.bs(p.param_version);
    if (c.ctx().version >= DwgVersion::AC1027) c.bl(p.param_number);
    c.t(p.param_text);
}

template <class C, class L>
void assoc_param_link_part_fields(C& c, L& l) {
    assoc_param_part_fields(c, l.param);
    c.bl(l.link_number);
    c.h(l.link_handle, 4);
    c.bl(l.link_last);
}

// The compound part. The point-reference kinds always hold the reference
// part (their `has_ref_part` stays false); the others hold it when their
// record has it, which a reader knows from the main data: more of it than
// the kind's own fields after the part, which `skip_rest` reads.
template <class C, class P, class F>
void assoc_compound_param_part_fields(C& c, P& p, bool with_point_ref, F&& skip_rest) {
    using namespace assoc_fields_detail;
    assoc_param_part_fields(c, p.param);
    c.bs(p.compound_short_a);
    c.bs(p.compound_short_b);
    handle_list(c, p.compound_handles, 3);
    if constexpr (C::kReading) p.has_ref_part = !with_point_ref && more_than(c, skip_rest);
    if (!with_point_ref && !p.has_ref_part) return;
    c.bs(p.ref_short);
    c.bl(p.ref_number);
    c.h(p.ref_handle, 4);
    if (p.ref_number != 0) {
        c.h(p.ref_second_handle, 4);
        c.bl(p.ref_second_number);
        c.h(p.ref_third_handle, 4);
    }
}

// --- actions, networks, variables -------------------------------------------

template <class C, class K>
void assoc_action_fields(C& c, K& k) {
    assoc_action_part_fields(c, k.action);
}

template <class C, class K>
void assoc_network_fields(C& c, K& k) {
    using namespace assoc_fields_detail;
    assoc_action_part_fields(c, k.action);
    c.bs(k.network_version);
    c.bl(k.network_number);
    assoc_handle_entries_fields(c, k.network_entries);
    handle_list(c, k.network_handles, 4);
}

template <class C, class K>
void assoc_variable_fields(C& c, K& k) {
    assoc_action_part_fields(c, k.action);
    c.bl(k.variable_number);
    for (auto& t : k.texts) c.t(t);
    assoc_typed_value_fields(c, k.value);
    c.b(k.has_extra_text);
    if (k.has_extra_text) c.t(k.extra_text);
    c.b(k.flag);
    // The trailing number is stored when the main data has room for it.
    if constexpr (C::kReading) k.has_trailing_number = assoc_fields_detail::main_bits_left(c) >= 2;
    if (k.has_trailing_number) c.bl(k.trailing_number);
}

// --- dependencies, dimension links, subentity managers ------------------------

template <class C, class K>
void assoc_dependency_fields(C& c, K& k) {
    assoc_dependency_part_fields(c, k.dependency);
}

template <class C, class K>
void assoc_value_dependency_fields(C& c, K& k) {
    assoc_dependency_part_fields(c, k.dependency);
    c.bl(k.value_number);
    c.t(k.value_text);
    assoc_typed_value_fields(c, k.value);
}

// The subentity identifier follows the dependency's own two fields: before
// AC1027 its class name, from AC1027 the bit and number that stand for the
// class; then the class's data and the dependency's last flag. An
// identifier of a class whose data is not described leaves the record not
// read exactly (it is kept as it is); the writer is given only bodies whose
// class has the target's form (`pers_subent_id_writable`).
template <class C, class K>
void assoc_geom_dependency_fields(C& c, K& k) {
    using namespace assoc_fields_detail;
    assoc_dependency_part_fields(c, k.dependency);
    c.bs(k.geom_version);
    c.b(k.geom_flag);
    const PersSubentIdClass* id = nullptr;
    if (c.ctx().version >= DwgVersion::AC1027) {
        bool flag = false;
        std::int32_t code = 0;
        if constexpr (!C::kReading) {
            if (const PersSubentIdClass* known = pers_subent_id_class(k.geom_text)) {
                flag = known->code_flag;
                code = known->code;
            }
        }
        c.b(flag);
        c.bl(code);
        if constexpr (C::kReading) {
            id = pers_subent_id_class(flag, code);
            if (id) k.geom_text = std::string(id->name);
        }
    } else {
        c.t(k.geom_text);
        if constexpr (C::kReading) {
            id = pers_subent_id_class(k.geom_text);
            if (id && !id->named_form) id = nullptr;
        }
    }
    if constexpr (C::kReading) {
        if (!id) {
            not_exact(c);
            return;
        }
    } else {
        id = pers_subent_id_class(k.geom_text);
    }
    const std::size_t numbers = id ? std::min<std::size_t>(id->numbers, k.subent_numbers.size()) : k.subent_numbers.size();
    for (std::size_t i = 0; i < numbers; ++i) c.bl(k.subent_numbers[i]);
    c.b(k.geom_second_flag);
}

template <class C, class K>
void assoc_dim_dependency_body_fields(C& c, K& k) {
    c.bs(k.first_short);
    c.bs(k.second_short);
    c.t(k.dim_text);
    c.bs(k.third_short);
}

template <class C, class R>
void dim_assoc_point_ref_fields(C& c, R& r) {
    using namespace assoc_fields_detail;
    c.t(r.ref_text);
    c.rc(r.ref_type);
    handle_list(c, r.main_handles, 4);
    if (r.ref_type != 0) {
        c.bl(r.main_numbers[0]);
        c.bl(r.main_numbers[1]);
        text_list(c, r.main_texts);
    }
    for (auto& v : r.ref_values) c.bd(v);
    if (r.ref_type == 6 || r.ref_type == 11) {
        handle_list(c, r.second_handles, 5);
        c.bl(r.second_numbers[0]);
        c.bl(r.second_numbers[1]);
        text_list(c, r.second_texts);
    }
}

// The references of the slots the mask names, each slot a chain whose
// links say whether another reference of the slot follows; at most six in
// all (a record that holds more is kept as it is).
template <class C, class K>
void dim_assoc_fields(C& c, K& k) {
    c.bl(k.associativity);
    c.b(k.dim_flag);
    c.rc(k.type_byte);
    c.h(k.object_handle, 4);
    std::size_t total = 0;
    for (std::size_t slot = 0; slot < 4; ++slot) {
        if ((k.associativity & (1 << slot)) == 0) continue;
        if constexpr (C::kReading) {
            bool next = true;
            while (next) {
                if (total == kMaxDimAssocPointRefs || c.reader().main.is_past_end()) {
                    assoc_fields_detail::not_exact(c);
                    break;
                }
                dim_assoc_point_ref_fields(c, k.point_refs[slot].emplace_back());
                c.b(next);
                ++total;
            }
        } else {
            const auto& refs = k.point_refs[slot];
            if (refs.empty()) {
                const DimAssocPointRef none;
                dim_assoc_point_ref_fields(c, none);
                c.b(false);
                continue;
            }
            for (std::size_t i = 0; i < refs.size(); ++i) {
                dim_assoc_point_ref_fields(c, refs[i]);
                const bool next = i + 1 < refs.size();
                c.b(next);
            }
        }
    }
}

template <class C, class K>
void pers_subent_manager_fields(C& c, K& k) {
    using namespace assoc_fields_detail;
    for (auto& n : k.numbers) c.bl(n);
    bl_list(c, k.first_list);
    if constexpr (C::kReading) {
        k.has_second_list = main_bits_left(c) >= 1;
        if (k.has_second_list) bl_list(c, k.second_list);
    } else {
        if (k.has_second_list || !k.second_list.empty()) bl_list(c, k.second_list);
    }
    rest_of_numbers(c, k.entries);
}

template <class C, class K>
void assoc_pers_subent_manager_fields(C& c, K& k) {
    using namespace assoc_fields_detail;
    for (auto& n : k.numbers) c.bl(n);
    bl_list(c, k.first_list);
    c.bl(k.after_number);
    if constexpr (C::kReading) {
        // As many numbers as the main data holds (each at least two bits).
        while (main_bits_left(c) >= 2) c.bl(k.tail_list.emplace_back());
    } else {
        for (const auto& n : k.tail_list) c.bl(n);
    }
    c.b(k.last_flag);
}

// --- action bodies ---------------------------------------------------------------

template <class C, class K>
void surface_action_body_fields(C& c, K& k) {
    c.bl(k.body_version);
    assoc_param_based_part_fields(c, k.param_part);
    c.bl(k.surface_number);
    c.h(k.surface_handle, 4);
    c.b(k.surface_flag_a);
    c.bl(k.surface_number_b);
    c.b(k.surface_flag_b);
    c.bs(k.surface_short);
    c.bl(k.surface_number_c);
    switch (k.kind) {
        case 4: case 9: case 12: case 13: return;
        default: break;
    }
    c.bl(k.kind_number);
    switch (k.kind) {
        case 1: c.rc(k.option_byte); break;
        case 5: c.b(k.flags[0]); break;
        case 7:
            c.b(k.flags[0]);
            c.b(k.flags[1]);
            c.bd(k.double_value);
            break;
        case 8:
            c.b(k.flags[0]);
            c.b(k.flags[1]);
            c.b(k.flags[2]);
            c.bs(k.shorts[0]);
            c.b(k.flags[3]);
            c.b(k.flags[4]);
            c.bs(k.shorts[1]);
            break;
        case 10:
            c.bs(k.shorts[0]);
            c.rd2(k.first_point);
            c.rd2(k.second_point);
            break;
        case 6: c.b(k.flags[0]); break;  // the revolved body closes with a flag
        default: break;
    }
}

template <class C, class K>
void param_based_action_body_fields(C& c, K& k) {
    using namespace assoc_fields_detail;
    if (k.kind == 0) {
        c.bl(k.first_number);
        c.bl(k.number);
        c.h(k.state_handle, 5);
        return;
    }
    // The version and the parameter-based part up to AC1024 (the files of
    // AC1024 hold them as the earlier ones do), a short and a reference
    // from AC1027.
    const bool r2013 = c.ctx().version >= DwgVersion::AC1027;
    if (!r2013) {
        c.bl(k.body_version);
        assoc_param_based_part_fields(c, k.param_part);
        // A number and a reference follow the part (the reference is the one
        // that AC1027 holds after its short).
        c.bl(k.param_part.fallback_number);
        c.h(k.param_part.fallback_handle, 4);
    } else {
        c.bs(k.body_short);
        c.h(k.body_handle, 4);
    }
    if (k.kind == 3 || k.kind == 5) {
        std::int16_t s = C::kReading ? 0 : static_cast<std::int16_t>(k.number);
        c.bs(s);
        if constexpr (C::kReading) k.number = s;
    } else {
        c.bl(k.number);
    }
    switch (k.kind) {
        case 1:
            list(c, k.leader_entries, 2, [&](auto& e) {
                c.bl(e.first);
                c.h(e.second, 5);
            });
            break;
        case 2:
            c.h(k.handles[0], 4);
            c.h(k.handles[1], 4);
            break;
        case 3:
            c.h(k.handles[0], 4);
            c.h(k.handles[1], 4);
            c.h(k.handles[2], 5);
            break;
        default:
            c.h(k.handles[0], 5);
            c.h(k.handles[1], 5);
            break;
    }
    // From AC1027 a number closes the body.
    if (r2013) c.bl(k.first_number);
}

template <class C, class K>
void array_action_body_fields(C& c, K& k) {
    c.bl(k.body_version);
    assoc_param_based_part_fields(c, k.param_part);
    c.bl(k.array_number);
    c.t(k.array_text);
    for (auto& v : k.matrix_values) c.bd(v);
}

template <class C, class K>
void array_modify_action_body_fields(C& c, K& k) {
    using namespace assoc_fields_detail;
    array_action_body_fields(c, k.array);
    c.bs(k.modify_short);
    list(c, k.modify_entries, 6, [&](auto& e) {
        for (auto& n : e) c.bl(n);
    });
}

template <class C, class K>
void array_parameters_fields(C& c, K& k) {
    using namespace assoc_fields_detail;
    c.bl(k.parameters_version);
    const std::size_t n = count(c, k.items.size(), 5 * 2 + 16 * 2);
    c.t(k.parameters_text);
    c.items(k.items, n, [&](auto& i) {
        for (auto& x : i.numbers) c.bl(x);
        c.bl(i.item_flags);
        for (auto& v : i.values) c.bd(v);
        if (i.item_flags & 2)
            for (auto& v : i.matrix) c.bd(v);
        if (i.item_flags & 16) c.h(i.item_handle, 4);
    });
    for (auto& x : k.trailing_numbers) c.bl(x);
}

template <class C, class K>
void view_rep_action_body_fields(C& c, K& k) {
    c.bl(k.body_version);
    c.bs(k.view_short);
    c.h(k.view_handle, 3);
    c.bl(k.view_number);
    c.bd(k.view_double);
}

template <class C, class K>
void view_rep_hatch_manager_fields(C& c, K& k) {
    using namespace assoc_fields_detail;
    assoc_compound_param_part_fields(c, k.compound, false, [](BitReader& r) {
        r.read_bit_short();
        const std::int32_t n = r.read_bit_long();
        for (std::int32_t i = 0; i < n && !r.is_past_end(); ++i) {
            r.read_bit_long_long();
            r.read_bit_long_long();
            r.read_bit_long();
        }
    });
    c.bs(k.manager_short);
    list(c, k.manager_entries, 2 * 2 + 2, [&](auto& e) {
        c.bll(e.first_long);
        c.bll(e.second_long);
        c.bl(e.entry_number);
        c.h(e.entry_handle, 4);
    });
}

// --- action parameters --------------------------------------------------------------

template <class C, class K>
void action_param_fields(C& c, K& k) {
    assoc_param_part_fields(c, k.param);
}

template <class C, class K>
void compound_action_param_fields(C& c, K& k) {
    assoc_compound_param_part_fields(c, k.compound, false, [](BitReader&) {});
}

template <class C, class K>
void point_ref_action_param_fields(C& c, K& k) {
    assoc_compound_param_part_fields(c, k.compound, true, [](BitReader&) {});
}

template <class C, class K>
void osnap_point_ref_action_param_fields(C& c, K& k) {
    assoc_compound_param_part_fields(c, k.compound, true, [](BitReader&) {});
    c.bs(k.osnap_short);
    c.rc(k.osnap_byte);
    c.bd(k.osnap_double);
}

template <class C, class K>
void path_action_param_fields(C& c, K& k) {
    assoc_compound_param_part_fields(c, k.compound, false, [](BitReader& r) { r.read_bit_long(); });
    c.bl(k.path_number);
}

template <class C, class K>
void object_action_param_fields(C& c, K& k) {
    assoc_param_link_part_fields(c, k.link);
}

template <class C, class K>
void edge_action_param_fields(C& c, K& k) {
    assoc_param_link_part_fields(c, k.link);
    c.h(k.edge_handle, 4);
    c.b(k.edge_flag);
    c.bl(k.curve_type);
    assoc_fields_detail::rest_of_numbers(c, k.curve);
}

template <class C, class K>
void face_action_param_fields(C& c, K& k) {
    assoc_param_link_part_fields(c, k.link);
    c.bl(k.face_number);
}

template <class C, class K>
void vertex_action_param_fields(C& c, K& k) {
    assoc_param_link_part_fields(c, k.link);
    c.bd3(k.vertex_point);
}

// The body as the records of solids hold it (nothing in the data store),
// then the trailing reference: read when the body's storage version is 2 or
// more, written exactly when the body goes out as SAB data.
template <class C, class K>
void asm_body_action_param_fields(C& c, K& k) {
    assoc_param_link_part_fields(c, k.link);
    modeler_data_fields(c, k.body, ModelerFieldsContext{.in_data_store = false, .surface = false});
    const ModelerData& md = k.body.modeler_data;
    bool trailing = false;
    if constexpr (C::kReading)
        trailing = static_cast<std::int16_t>(md.format_version) >= 2;
    else
        trailing = !c.ctx().r2013_plus() && md.is_binary && !md.sab_data.empty();
    if (trailing) c.h(k.body_handle, 4);
}

template <class C, class K>
void view_action_param_fields(C& c, K& k) {
    assoc_param_link_part_fields(c, k.link);
    c.bs(k.view_short);
}

template <class C, class K>
void view_rep_hatch_action_param_fields(C& c, K& k) {
    assoc_param_link_part_fields(c, k.link);
    c.bs(k.hatch_short);
    c.bd3(k.hatch_point);
    c.bl(k.hatch_number_a);
    c.bl(k.hatch_number_b);
}

template <class C, class K>
void view_label_action_param_fields(C& c, K& k) {
    assoc_param_link_part_fields(c, k.link);
    c.bs(k.label_short_a);
    c.bs(k.label_short_b);
    c.rd2(k.label_point);
    c.rc(k.label_byte);
}

// --- the 2D constraint group ------------------------------------------------------

// The node kind of a constraint node's class (compared without regard to
// ASCII case); 0 for a class this description does not know.
std::uint8_t constraint_node_kind(std::string_view class_name);

template <class C, class D>
void constraint_base_fields(C& c, D& d, bool with_handles) {
    c.bl(d.constraint_number);
    c.b(d.first_flag);
    c.b(d.second_flag);
    // The constrained objects, as hard pointers (the drawings' distance
    // constraints store them so).
    if (with_handles) {
        c.h(d.first_handle, 5);
        c.h(d.second_handle, 5);
    }
}

template <class C, class D>
void constraint_node_data_fields(C& c, D& d) {
    using namespace assoc_fields_detail;
    switch (d.kind) {
        case 1: case 3: constraint_base_fields(c, d, false); break;
        case 14:
            constraint_base_fields(c, d, false);
            c.bl(d.datum_node);
            break;
        case 2: case 5:
            constraint_base_fields(c, d, true);
            c.rc(d.kind_byte);
            break;
        case 4:
            constraint_base_fields(c, d, true);
            c.rc(d.kind_byte);
            doubles(c, d.values, d.kind_byte != 0 ? 3 : 0);
            break;
        case 6: case 7:
            c.h(d.geometry_handle, 4);
            c.bl(d.geometry_number);
            doubles(c, d.values, written(c, d.geometry_handle) != 0 ? 3 : 0);
            if (d.kind == 6) {
                c.rc(d.kind_byte);
                c.bl(d.point_number_a);
                c.bl(d.point_number_b);
            }
            break;
        case 8: case 9: case 10: case 11:
            c.h(d.geometry_handle, 4);
            c.bl(d.geometry_number);
            if (d.kind == 9) {
                // Six doubles of the line, the flag, six doubles of its bounds.
                if constexpr (C::kReading) d.values.assign(12, 0.0);
                for (std::size_t i = 0; i < 12; ++i) {
                    if (i == 6) c.b(d.bounded_flag);
                    if constexpr (C::kReading) {
                        c.bd(d.values[i]);
                    } else {
                        const double x = i < d.values.size() ? d.values[i] : 0.0;
                        c.bd(x);
                    }
                }
            } else {
                doubles(c, d.values, d.kind == 8 ? 6 : d.kind == 10 ? 13 : 19);
            }
            break;
        case 12: case 13:
            constraint_base_fields(c, d, false);
            doubles(c, d.values, d.kind == 12 ? 7 : 13);
            break;
        default: break;
    }
}

// The group: its action part and header, the root node, the class names,
// the node table and the nodes. A node whose class is not known, or a node
// table longer than the nodes it names, leaves the group kept as it is.
template <class C, class K>
void constraint_group_fields(C& c, K& k) {
    using namespace assoc_fields_detail;
    assoc_action_part_fields(c, k.action);
    c.bl(k.group_version);
    c.b(k.group_flag);
    for (auto& p : k.plane_values) c.bd3(p);
    c.h(k.group_handle, 3);
    handle_list(c, k.group_handles, 3);
    // The node count the group states is one more than its highest node id
    // (ids of deleted nodes are not given again), so it may exceed the nodes
    // held; the node table gives the nodes. Written as read while it covers
    // the nodes.
    std::int32_t stated = k.node_count;
    if constexpr (!C::kReading)
        if (!k.nodes.empty())
            stated = static_cast<std::int32_t>(
                std::min<std::size_t>(std::max<std::size_t>(k.node_count > 0 ? k.node_count : 0, k.nodes.size()),
                                      INT32_MAX));
    c.bl(stated);
    if constexpr (C::kReading) k.node_count = stated;
    const std::size_t nodes = stated > 0 ? static_cast<std::size_t>(stated) : 0;
    if (nodes == 0) return;
    if constexpr (C::kReading) k.nodes.resize(1);
    auto& root = k.nodes[0];
    c.bl(root.node_id);
    bl_list(c, root.connections);
    bool root_bit = root.node_byte != 0;
    c.b(root_bit);
    if constexpr (C::kReading) root.node_byte = root_bit ? 1 : 0;
    text_list(c, k.class_names);
    std::int32_t entries = C::kReading ? 0 : static_cast<std::int32_t>(k.nodes.size() - 1);
    c.bl(entries);
    if constexpr (C::kReading) {
        // Each entry takes at least a bit and two BL; the root node holds
        // the first id.
        std::size_t m = c.bounded(entries, 1 + 2 + 2);
        if (m > nodes - 1 || m > kMaxAssocList) {
            not_exact(c);
            m = std::min(nodes - 1, kMaxAssocList);
        }
        k.nodes.resize(1 + m);
    }
    for (std::size_t i = 1; i < k.nodes.size(); ++i) {
        auto& n = k.nodes[i];
        c.b(n.entry_flag);
        c.bl(n.class_index);
        c.bl(n.entry_number);
    }
    const bool status_after = c.ctx().version >= DwgVersion::AC1027;
    for (std::size_t i = 1; i < k.nodes.size(); ++i) {
        auto& n = k.nodes[i];
        if constexpr (C::kReading) {
            const std::int64_t index = n.class_index;
            const std::string_view name =
                index >= 1 && index <= static_cast<std::int64_t>(k.class_names.size())
                    ? std::string_view(k.class_names[static_cast<std::size_t>(index - 1)])
                    : std::string_view();
            n.data.kind = constraint_node_kind(name);
            if (n.data.kind == 0) not_exact(c);
            if (c.reader().main.is_past_end()) {
                not_exact(c);
                break;
            }
        }
        // A node id of 0 stands for the node's entry number.
        std::int32_t id = n.node_id;
        if constexpr (!C::kReading)
            if (n.id_from_entry && n.node_id == n.entry_number) id = 0;
        c.bl(id);
        if constexpr (C::kReading) {
            n.id_from_entry = id == 0;
            n.node_id = id == 0 ? n.entry_number : id;
        }
        if (!status_after) c.rc(n.node_byte);
        bl_list(c, n.connections);
        if (status_after) c.rc(n.node_byte);
        constraint_node_data_fields(c, n.data);
    }
    // A count that the nodes give is not kept apart.
    if constexpr (C::kReading)
        if (k.node_count == static_cast<std::int64_t>(k.nodes.size())) k.node_count = 0;
}

}  // namespace tessark
