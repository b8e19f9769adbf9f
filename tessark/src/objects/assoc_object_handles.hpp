/*
 * Walks whichever alternative an AssocBody currently holds and passes the handles it finds to a
 * callback by reference, so the callback can rewrite them in place. for_each_assoc_handle first
 * looks for parts by member name and sends them to the visit overloads, then deals with handles
 * tied to one exact body type. Plain handle fields are passed without a test, so the callback must
 * cope with 0.
 */
#pragma once
// Every handle an associative object's body holds (for renumbering).
#include <type_traits>

namespace tessark {

namespace assoc_handles_detail {

template <class F>
void visit(AssocTypedValue& v, F& f) {
    f(v.handle);
}
template <class F>
void visit(AssocValueParam& p, F& f) {
    // Two handles per entry, then the parameter's own: a parameter with two entries makes 2 × 2 +
    // 1 = 5 calls.
    for (auto& e : p.values) {
        visit(e.value, f);
        f(e.handle);
    }
    f(p.handle);
}
template <class F>
void visit(AssocActionPart& a, F& f) {
    f(a.soft_pointer);
    f(a.owned_object);
    for (auto& e : a.handle_entries) f(e.handle);
    for (auto& h : a.owned_handles) f(h);
    // Needs the AssocValueParam overload declared above, since argument-dependent lookup does not
    // search this nested namespace.
    for (auto& p : a.value_params) visit(p, f);
}
template <class F>
void visit(AssocDependencyPart& d, F& f) {
    f(d.soft_pointer);
    f(d.second_pointer);
    f(d.third_pointer);
    f(d.owned_object);
}
template <class F>
void visit(AssocParamBasedPart& p, F& f) {
    for (auto& h : p.handles) f(h);
    for (auto& v : p.value_params) visit(v, f);
    f(p.fallback_handle);
}
template <class F>
void visit(AssocParamLinkPart& l, F& f) {
    f(l.link_handle);
}
template <class F>
void visit(AssocCompoundParamPart& c, F& f) {
    for (auto& h : c.compound_handles) f(h);
    f(c.ref_handle);
    f(c.ref_second_handle);
    f(c.ref_third_handle);
}

}  // namespace assoc_handles_detail

template <class F>
void for_each_assoc_handle(AssocBody& body, F&& f) {
    using namespace assoc_handles_detail;
    std::visit(
        [&](auto& b) {
            using B = std::decay_t<decltype(b)>;
            // These tests are independent, so a body with several of the parts has them all
            // visited. They match on the member name alone: a new body type with a member so named
            // needs a fitting visit overload or it will not compile.
            if constexpr (requires { b.action; }) visit(b.action, f);
            if constexpr (requires { b.dependency; }) visit(b.dependency, f);
            if constexpr (requires { b.param_part; }) visit(b.param_part, f);
            if constexpr (requires { b.link; }) visit(b.link, f);
            if constexpr (requires { b.compound; }) visit(b.compound, f);
            if constexpr (requires { b.value; }) visit(b.value, f);
            // Types match exactly here. A body type without a branch still compiles but yields
            // only the parts found above, so handles of its own need a branch.
            if constexpr (std::is_same_v<B, AssocNetworkBody>) {
                for (auto& e : b.network_entries) f(e.handle);
                for (auto& h : b.network_handles) f(h);
            } else if constexpr (std::is_same_v<B, DimAssocBody>) {
                f(b.object_handle);
                for (auto& slot : b.point_refs)
                    for (auto& r : slot) {
                        for (auto& h : r.main_handles) f(h);
                        for (auto& h : r.second_handles) f(h);
                    }
            } else if constexpr (std::is_same_v<B, SurfaceActionBody>) {
                f(b.surface_handle);
            } else if constexpr (std::is_same_v<B, ParamBasedActionBody>) {
                f(b.body_handle);
                f(b.state_handle);
                for (auto& h : b.handles) f(h);
                for (auto& e : b.leader_entries) f(e.second);
            } else if constexpr (std::is_same_v<B, ArrayModifyActionBody>) {
                // The part sits one level down, inside array, where the param_part test above does
                // not reach.
                visit(b.array.param_part, f);
            } else if constexpr (std::is_same_v<B, ArrayParameters>) {
                for (auto& i : b.items) {
                    f(i.own_handle);
                    f(i.item_handle);
                }
            } else if constexpr (std::is_same_v<B, ViewRepActionBody>) {
                f(b.view_handle);
            } else if constexpr (std::is_same_v<B, ViewRepHatchManager>) {
                for (auto& e : b.manager_entries) f(e.entry_handle);
            } else if constexpr (std::is_same_v<B, ConstraintGroup>) {
                f(b.group_handle);
                for (auto& h : b.group_handles) f(h);
                for (auto& n : b.nodes) {
                    f(n.data.first_handle);
                    f(n.data.second_handle);
                    f(n.data.geometry_handle);
                }
            } else if constexpr (std::is_same_v<B, EdgeActionParam>) {
                f(b.edge_handle);
            } else if constexpr (std::is_same_v<B, AsmBodyActionParam>) {
                f(b.body_handle);
                // Here the handle may be absent, so it is tested before it is dereferenced.
                for (auto& r : b.body.modeler_data.references)
                    if (r.handle) f(*r.handle);
            }
        },
        body);
}

}  // namespace tessark
