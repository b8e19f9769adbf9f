// The rows of the associative objects, their class route and their writer.
#include "io/dwg/records/objects/assoc_objects.hpp"

#include <array>
#include <string_view>
#include <utility>

#include "classes/class_collection.hpp"
#include "document/table.hpp"
#include "io/dwg/records/kept_records.hpp"
#include "io/dwg/records/objects/assoc_object_fields.hpp"

namespace tessark {

// Turns the held alternative into its kind by using the variant index as a position in a table. A
// body whose index is 0 gives None, index 1 gives Action, and the last index gives
// AsmBodyActionParam. No visitor is involved, so the answer rests entirely on the table having the
// same order as the alternatives of AssocBody.
AssocBodyKind assoc_body_kind(const AssocBody& body) {
    using K = AssocBodyKind;
    // The position of an entry is its meaning: entry n is the kind of alternative n. When an
    // alternative is inserted into AssocBody, its kind has to go in at the same position, or the
    // kinds after it shift by one.
    static constexpr K kKinds[] = {
        K::None, K::Action, K::Network, K::Variable, K::Dependency, K::ValueDependency, K::GeomDependency,
        K::DimDependencyBody, K::DimAssoc, K::PersSubentManager, K::AssocPersSubentManager, K::SurfaceActionBody,
        K::ParamBasedActionBody, K::ArrayActionBody, K::ArrayModifyActionBody, K::ArrayParameters,
        K::ViewRepActionBody, K::ViewRepHatchManager, K::ConstraintGroup, K::ActionParam, K::CompoundActionParam,
        K::PointRefActionParam, K::OsnapPointRefActionParam, K::PathActionParam, K::ObjectActionParam,
        K::EdgeActionParam, K::FaceActionParam, K::VertexActionParam, K::ViewActionParam,
        K::ViewRepHatchActionParam, K::ViewLabelActionParam, K::AsmBodyActionParam,
    };
    // Stops the build when an alternative is added without a kind. It compares counts only, so two
    // entries in swapped places still compile; the order has to be checked by eye.
    static_assert(std::size(kKinds) == std::variant_size_v<AssocBody>);
    return kKinds[body.index()];
}

// Finds the number of the data layout for a constraint node by its class name, ignoring ASCII
// case. Many classes share one number: a line, a datum line and a construction line all give 8.
// For example, AcConstrainedCircle is raised to ACCONSTRAINEDCIRCLE and gives 10. An empty or
// unlisted name gives 0, the same value that constraint_group_nodes_described refuses for writing.
std::uint8_t constraint_node_kind(std::string_view class_name) {
    struct NodeClass {
        // Must be spelled in capitals, because the search compares it exactly with the raised
        // name; an entry with a small letter would not be found.
        std::string_view name;
        // Entries here run from 1 to 14; 0 has to stay free, since it is the answer for a name
        // that is not in the table.
        std::uint8_t kind;
    };
    // Searched from the top, and the first equal name decides, so a name should stand here once.
    // The order of the entries has no other effect.
    static constexpr NodeClass kClasses[] = {
        {"ACCONSTRAINEDPOINT", 7}, {"ACCONSTRAINEDIMPLICITPOINT", 6}, {"ACCONSTRAINEDLINE", 8},
        {"ACCONSTRAINEDDATUMLINE", 8}, {"ACCONSTRAINEDCONSTRUCTIONLINE", 8},
        {"ACCONSTRAINED2POINTSCONSTRUCTIONLINE", 8}, {"ACCONSTRAINEDBOUNDEDLINE", 9}, {"ACCONSTRAINEDCIRCLE", 10},
        {"ACCONSTRAINEDARC", 11}, {"ACCONSTRAINEDELLIPSE", 12}, {"ACCONSTRAINEDBOUNDEDELLIPSE", 13},
        {"AC3POINTANGLECONSTRAINT", 2}, {"ACANGLECONSTRAINT", 2}, {"ACDISTANCECONSTRAINT", 4},
        {"ACRADIUSDIAMETERCONSTRAINT", 5}, {"ACPARALLELCONSTRAINT", 3},
        // Parallel to the group's datum line: the constraint names its node.
        {"ACHORIZONTALCONSTRAINT", 14}, {"ACVERTICALCONSTRAINT", 14},
        // The constraints without data of their own.
        {"ACFIXEDCONSTRAINT", 1}, {"ACNORMALCONSTRAINT", 1}, {"ACTANGENTCONSTRAINT", 1},
        {"ACCOLINEARCONSTRAINT", 1}, {"ACMIDPOINTCONSTRAINT", 1},
        {"ACSYMMETRICCONSTRAINT", 1}, {"ACCONCENTRICCONSTRAINT", 1},
        {"ACPOINTCURVECONSTRAINT", 1}, {"ACCENTERPOINTCONSTRAINT", 1}, {"ACEQUALLENGTHCONSTRAINT", 1},
        {"ACEQUALRADIUSCONSTRAINT", 1}, {"ACEQUALDISTANCECONSTRAINT", 1}, {"ACPERPENDICULARCONSTRAINT", 1},
        {"ACEQUALCURVATURECONSTRAINT", 1}, {"ACPOINTCOINCIDENCECONSTRAINT", 1},
        {"ACEQUALHELPPARAMETERCONSTRAINT", 1},
    };
    // A node without a class name is answered before a string is made for it.
    if (class_name.empty()) return 0;
    // The table is in capitals while the caller's spelling may be mixed, so the case is levelled
    // once here rather than at each comparison.
    const std::string upper = to_upper_ascii(class_name);
    // A plain linear search is enough for a table of this size, and it lets the entries be grouped
    // by layout instead of sorted by name.
    for (const NodeClass& n : kClasses)
        if (n.name == upper) return n.kind;
    // An unlisted class is no error at this point: the caller gets 0 and decides what an unknown
    // node means.
    return 0;
}

namespace {

// The associative classes have no version of their own: a target takes
// them while its drawing has their class.
struct AssocMemberBase {
    // Inherited by each member struct below, so the whole family shares one lower bound. Whether a
    // given target takes an object is settled later, by assoc_object_code finding a number for its
    // class.
    static constexpr DwgVersion first_version = DwgVersion::AC1012;
};

// Shows the shape that the member structs share: the model is the alternative of AssocBody that
// the class fills, the names tie a record to the row, and the fields function describes the data.
// This model belongs to one class, so no start or holds function is needed to tell classes apart.
struct AssocactionMember : AssocMemberBase {
    using Model = AssocActionBody;
    // The name assoc_object_class_name prefers after the object's own, and also its last resort
    // when the target has a number for none of the names.
    static constexpr std::string_view class_name = "ACDBASSOCACTION";
    // Other spellings that lead to the same class. When writing, they are tried in this order
    // after the class name, so the first one the target knows is taken.
    static constexpr std::array<std::string_view, 1> read_names = {"ASSOCACTION"};
    // A template, so that one description of the field order can be instantiated for more than one
    // codec. Keeping a single description is what holds the directions in step: a field added in
    // the called function is added wherever it is used. The environment argument is part of the
    // common signature and is not used by these members.
    template <class C, class K, class Env>
    static void fields(C& c, K& k, Env&) {
        assoc_action_fields(c, k);
    }
};

// A network has a model and a field description separate from those of a plain action, so its body
// index differs and a row for one is never accepted for the other in assoc_object_row_of.
struct AssocnetworkMember : AssocMemberBase {
    using Model = AssocNetworkBody;
    static constexpr std::string_view class_name = "ACDBASSOCNETWORK";
    static constexpr std::array<std::string_view, 1> read_names = {"ASSOCNETWORK"};
    template <class C, class K, class Env>
    static void fields(C& c, K& k, Env&) {
        assoc_network_fields(c, k);
    }
};

// The variable's model is used by this class alone, which makes the body index enough to find the
// row again when the object has no usable name.
struct AssocvariableMember : AssocMemberBase {
    using Model = AssocVariableBody;
    static constexpr std::string_view class_name = "ACDBASSOCVARIABLE";
    static constexpr std::array<std::string_view, 1> read_names = {"ASSOCVARIABLE"};
    template <class C, class K, class Env>
    static void fields(C& c, K& k, Env&) {
        assoc_variable_fields(c, k);
    }
};

// The plain dependency. The value and geometry dependencies below have models of their own, so
// this row does not stand in for them.
struct AssocdependencyMember : AssocMemberBase {
    using Model = AssocDependencyBody;
    static constexpr std::string_view class_name = "ACDBASSOCDEPENDENCY";
    static constexpr std::array<std::string_view, 1> read_names = {"ASSOCDEPENDENCY"};
    template <class C, class K, class Env>
    static void fields(C& c, K& k, Env&) {
        assoc_dependency_fields(c, k);
    }
};

// Kept apart from the plain dependency by its model: an object named as a plain dependency but
// holding this body fails the index comparison and is matched by its body instead.
struct AssocvaluedependencyMember : AssocMemberBase {
    using Model = AssocValueDependencyBody;
    static constexpr std::string_view class_name = "ACDBASSOCVALUEDEPENDENCY";
    static constexpr std::array<std::string_view, 1> read_names = {"ASSOCVALUEDEPENDENCY"};
    template <class C, class K, class Env>
    static void fields(C& c, K& k, Env&) {
        assoc_value_dependency_fields(c, k);
    }
};

// Having a row is not enough for this class to be written: assoc_object_writable also tests the
// subentity identifier in the body against the target's version.
struct AssocgeomdependencyMember : AssocMemberBase {
    using Model = AssocGeomDependencyBody;
    static constexpr std::string_view class_name = "ACDBASSOCGEOMDEPENDENCY";
    static constexpr std::array<std::string_view, 1> read_names = {"ASSOCGEOMDEPENDENCY"};
    template <class C, class K, class Env>
    static void fields(C& c, K& k, Env&) {
        assoc_geom_dependency_fields(c, k);
    }
};

// The body of a dimension dependency is a class and a record of its own, so it has a row like any
// other object.
struct AssocdimdependencybodyMember : AssocMemberBase {
    using Model = AssocDimDependencyBody;
    static constexpr std::string_view class_name = "ACDBASSOCDIMDEPENDENCYBODY";
    static constexpr std::array<std::string_view, 1> read_names = {"ASSOCDIMDEPENDENCYBODY"};
    template <class C, class K, class Env>
    static void fields(C& c, K& k, Env&) {
        assoc_dim_dependency_body_fields(c, k);
    }
};

// Here the short name is the class name and the prefixed one the alternative, the reverse of most
// members. A writer therefore looks for DIMASSOC first and for ACDBDIMASSOC only afterwards.
struct DimassocMember : AssocMemberBase {
    using Model = DimAssocBody;
    static constexpr std::string_view class_name = "DIMASSOC";
    static constexpr std::array<std::string_view, 1> read_names = {"ACDBDIMASSOC"};
    template <class C, class K, class Env>
    static void fields(C& c, K& k, Env&) {
        dim_assoc_fields(c, k);
    }
};

// The two names differ by more than the prefix: PERSUBENTMGR is shortened, while
// ACDBPERSSUBENTMANAGER is written out. One cannot be derived from the other, so both must be
// listed.
struct PersubentmgrMember : AssocMemberBase {
    using Model = PersSubentManagerBody;
    static constexpr std::string_view class_name = "PERSUBENTMGR";
    static constexpr std::array<std::string_view, 1> read_names = {"ACDBPERSSUBENTMANAGER"};
    template <class C, class K, class Env>
    static void fields(C& c, K& k, Env&) {
        pers_subent_manager_fields(c, k);
    }
};

// Easily mixed up with the member above, but a different class with a different model; the ASSOC
// part of the name is what separates the two rows.
struct AssocperssubentmanagerMember : AssocMemberBase {
    using Model = AssocPersSubentManagerBody;
    static constexpr std::string_view class_name = "ACDBASSOCPERSSUBENTMANAGER";
    static constexpr std::array<std::string_view, 1> read_names = {"ASSOCPERSSUBENTMANAGER"};
    template <class C, class K, class Env>
    static void fields(C& c, K& k, Env&) {
        assoc_pers_subent_manager_fields(c, k);
    }
};

// First of the classes that share SurfaceActionBody. The shared field function receives the model
// but not the class, so the kind number in the model is what carries the class. The numbers 0 to
// 13 are spread over fourteen members, one each.
struct AssocplanesurfaceactionbodyMember : AssocMemberBase {
    using Model = SurfaceActionBody;
    static constexpr std::string_view class_name = "ACDBASSOCPLANESURFACEACTIONBODY";
    static constexpr std::array<std::string_view, 1> read_names = {"ASSOCPLANESURFACEACTIONBODY"};
    // Marks a model as belonging to this class. The number has to be the one that holds tests, or
    // the row would not recognise its own objects.
    static void start(Model& m) { m.kind = 0; }
    // Tells whether a body of the shared model is this class's. assoc_object_row_of asks it after
    // the index comparison, because the index alone is equal for all the surface classes.
    static bool holds(const Model& m) { return m.kind == 0; }
    template <class C, class K, class Env>
    static void fields(C& c, K& k, Env&) {
        surface_action_body_fields(c, k);
    }
};

// Shares its fields with the plane surface and is told from it by kind 1 alone.
struct AssocextendsurfaceactionbodyMember : AssocMemberBase {
    using Model = SurfaceActionBody;
    static constexpr std::string_view class_name = "ACDBASSOCEXTENDSURFACEACTIONBODY";
    static constexpr std::array<std::string_view, 1> read_names = {"ASSOCEXTENDSURFACEACTIONBODY"};
    static void start(Model& m) { m.kind = 1; }
    static bool holds(const Model& m) { return m.kind == 1; }
    template <class C, class K, class Env>
    static void fields(C& c, K& k, Env&) {
        surface_action_body_fields(c, k);
    }
};

// Kind 2. The number must stay unique among the surface members, since two rows that both hold a
// body would leave its class undecided.
struct AssocextrudedsurfaceactionbodyMember : AssocMemberBase {
    using Model = SurfaceActionBody;
    static constexpr std::string_view class_name = "ACDBASSOCEXTRUDEDSURFACEACTIONBODY";
    static constexpr std::array<std::string_view, 1> read_names = {"ASSOCEXTRUDEDSURFACEACTIONBODY"};
    static void start(Model& m) { m.kind = 2; }
    static bool holds(const Model& m) { return m.kind == 2; }
    template <class C, class K, class Env>
    static void fields(C& c, K& k, Env&) {
        surface_action_body_fields(c, k);
    }
};

// Kind 3. A body with this number that carries the name of another surface class is not written by
// that class's row, because that row's holds says no.
struct AssocloftedsurfaceactionbodyMember : AssocMemberBase {
    using Model = SurfaceActionBody;
    static constexpr std::string_view class_name = "ACDBASSOCLOFTEDSURFACEACTIONBODY";
    static constexpr std::array<std::string_view, 1> read_names = {"ASSOCLOFTEDSURFACEACTIONBODY"};
    static void start(Model& m) { m.kind = 3; }
    static bool holds(const Model& m) { return m.kind == 3; }
    template <class C, class K, class Env>
    static void fields(C& c, K& k, Env&) {
        surface_action_body_fields(c, k);
    }
};

// A surface body of kind 4, not to be confused with AssocnetworkMember, whose model and fields are
// different in spite of the similar name.
struct AssocnetworksurfaceactionbodyMember : AssocMemberBase {
    using Model = SurfaceActionBody;
    static constexpr std::string_view class_name = "ACDBASSOCNETWORKSURFACEACTIONBODY";
    static constexpr std::array<std::string_view, 1> read_names = {"ASSOCNETWORKSURFACEACTIONBODY"};
    static void start(Model& m) { m.kind = 4; }
    static bool holds(const Model& m) { return m.kind == 4; }
    template <class C, class K, class Env>
    static void fields(C& c, K& k, Env&) {
        surface_action_body_fields(c, k);
    }
};

// Kind 5. Changing the number here means changing it in start and holds together, and wherever the
// shared field function distinguishes by it.
struct AssocoffsetsurfaceactionbodyMember : AssocMemberBase {
    using Model = SurfaceActionBody;
    static constexpr std::string_view class_name = "ACDBASSOCOFFSETSURFACEACTIONBODY";
    static constexpr std::array<std::string_view, 1> read_names = {"ASSOCOFFSETSURFACEACTIONBODY"};
    static void start(Model& m) { m.kind = 5; }
    static bool holds(const Model& m) { return m.kind == 5; }
    template <class C, class K, class Env>
    static void fields(C& c, K& k, Env&) {
        surface_action_body_fields(c, k);
    }
};

// Kind 6, set from the row and so known from the class name.
struct AssocrevolvedsurfaceactionbodyMember : AssocMemberBase {
    using Model = SurfaceActionBody;
    static constexpr std::string_view class_name = "ACDBASSOCREVOLVEDSURFACEACTIONBODY";
    static constexpr std::array<std::string_view, 1> read_names = {"ASSOCREVOLVEDSURFACEACTIONBODY"};
    static void start(Model& m) { m.kind = 6; }
    static bool holds(const Model& m) { return m.kind == 6; }
    template <class C, class K, class Env>
    static void fields(C& c, K& k, Env&) {
        surface_action_body_fields(c, k);
    }
};

// Kind 7. An object named ASSOCTRIMSURFACEACTIONBODY with kind 7 passes both tests in
// assoc_object_row_of; if its kind is later set to 8, the name no longer counts and the row is
// sought by the body.
struct AssoctrimsurfaceactionbodyMember : AssocMemberBase {
    using Model = SurfaceActionBody;
    static constexpr std::string_view class_name = "ACDBASSOCTRIMSURFACEACTIONBODY";
    static constexpr std::array<std::string_view, 1> read_names = {"ASSOCTRIMSURFACEACTIONBODY"};
    static void start(Model& m) { m.kind = 7; }
    static bool holds(const Model& m) { return m.kind == 7; }
    template <class C, class K, class Env>
    static void fields(C& c, K& k, Env&) {
        surface_action_body_fields(c, k);
    }
};

// Kind 8, the number that leads to this row when an object has a surface body but no name that
// fits.
struct AssocblendsurfaceactionbodyMember : AssocMemberBase {
    using Model = SurfaceActionBody;
    static constexpr std::string_view class_name = "ACDBASSOCBLENDSURFACEACTIONBODY";
    static constexpr std::array<std::string_view, 1> read_names = {"ASSOCBLENDSURFACEACTIONBODY"};
    static void start(Model& m) { m.kind = 8; }
    static bool holds(const Model& m) { return m.kind == 8; }
    template <class C, class K, class Env>
    static void fields(C& c, K& k, Env&) {
        surface_action_body_fields(c, k);
    }
};

// Kind 9. The kind follows from the class; it is not the body's index, which is the same for kinds
// 0 to 13.
struct AssocpatchsurfaceactionbodyMember : AssocMemberBase {
    using Model = SurfaceActionBody;
    static constexpr std::string_view class_name = "ACDBASSOCPATCHSURFACEACTIONBODY";
    static constexpr std::array<std::string_view, 1> read_names = {"ASSOCPATCHSURFACEACTIONBODY"};
    static void start(Model& m) { m.kind = 9; }
    static bool holds(const Model& m) { return m.kind == 9; }
    template <class C, class K, class Env>
    static void fields(C& c, K& k, Env&) {
        surface_action_body_fields(c, k);
    }
};

// A fillet between surfaces, kind 10. The edge fillet further down is a separate class with kind
// 13, so the two must not be merged by name.
struct AssocfilletsurfaceactionbodyMember : AssocMemberBase {
    using Model = SurfaceActionBody;
    static constexpr std::string_view class_name = "ACDBASSOCFILLETSURFACEACTIONBODY";
    static constexpr std::array<std::string_view, 1> read_names = {"ASSOCFILLETSURFACEACTIONBODY"};
    static void start(Model& m) { m.kind = 10; }
    static bool holds(const Model& m) { return m.kind == 10; }
    template <class C, class K, class Env>
    static void fields(C& c, K& k, Env&) {
        surface_action_body_fields(c, k);
    }
};

// Kind 11, the last of the classes with SURFACE in their name; the two edge classes that follow
// use the same model all the same.
struct AssocsweptsurfaceactionbodyMember : AssocMemberBase {
    using Model = SurfaceActionBody;
    static constexpr std::string_view class_name = "ACDBASSOCSWEPTSURFACEACTIONBODY";
    static constexpr std::array<std::string_view, 1> read_names = {"ASSOCSWEPTSURFACEACTIONBODY"};
    static void start(Model& m) { m.kind = 11; }
    static bool holds(const Model& m) { return m.kind == 11; }
    template <class C, class K, class Env>
    static void fields(C& c, K& k, Env&) {
        surface_action_body_fields(c, k);
    }
};

// An edge operation that nevertheless uses the surface model, as kind 12. It belongs to the same
// number range, so a new surface class cannot take 12.
struct AssocedgechamferactionbodyMember : AssocMemberBase {
    using Model = SurfaceActionBody;
    static constexpr std::string_view class_name = "ACDBASSOCEDGECHAMFERACTIONBODY";
    static constexpr std::array<std::string_view, 1> read_names = {"ASSOCEDGECHAMFERACTIONBODY"};
    static void start(Model& m) { m.kind = 12; }
    static bool holds(const Model& m) { return m.kind == 12; }
    template <class C, class K, class Env>
    static void fields(C& c, K& k, Env&) {
        surface_action_body_fields(c, k);
    }
};

// Kind 13, the highest number in use for SurfaceActionBody. A further class on this model would
// need a number that none of the fourteen members has.
struct AssocedgefilletactionbodyMember : AssocMemberBase {
    using Model = SurfaceActionBody;
    static constexpr std::string_view class_name = "ACDBASSOCEDGEFILLETACTIONBODY";
    static constexpr std::array<std::string_view, 1> read_names = {"ASSOCEDGEFILLETACTIONBODY"};
    static void start(Model& m) { m.kind = 13; }
    static bool holds(const Model& m) { return m.kind == 13; }
    template <class C, class K, class Env>
    static void fields(C& c, K& k, Env&) {
        surface_action_body_fields(c, k);
    }
};

// Opens a second group with a shared model, ParamBasedActionBody, whose kinds run from 0 to 5. The
// numbering starts again at 0 without a clash, because the body index has already separated this
// model from the surface one.
struct AssocrestoreentitystateactionbodyMember : AssocMemberBase {
    using Model = ParamBasedActionBody;
    static constexpr std::string_view class_name = "ACDBASSOCRESTOREENTITYSTATEACTIONBODY";
    static constexpr std::array<std::string_view, 1> read_names = {"ASSOCRESTOREENTITYSTATEACTIONBODY"};
    static void start(Model& m) { m.kind = 0; }
    static bool holds(const Model& m) { return m.kind == 0; }
    template <class C, class K, class Env>
    static void fields(C& c, K& k, Env&) {
        param_based_action_body_fields(c, k);
    }
};

// Kind 1 of the parameter based bodies. Its fields come from the same function as those of the
// dimension bodies below, which sees the class only through the kind.
struct AssocmleaderactionbodyMember : AssocMemberBase {
    using Model = ParamBasedActionBody;
    static constexpr std::string_view class_name = "ACDBASSOCMLEADERACTIONBODY";
    static constexpr std::array<std::string_view, 1> read_names = {"ASSOCMLEADERACTIONBODY"};
    static void start(Model& m) { m.kind = 1; }
    static bool holds(const Model& m) { return m.kind == 1; }
    template <class C, class K, class Env>
    static void fields(C& c, K& k, Env&) {
        param_based_action_body_fields(c, k);
    }
};

// Kind 2. This class is read under more names than the others, because its name occurs with the
// two Ds run together into one.
struct AssocaligneddimactionbodyMember : AssocMemberBase {
    using Model = ParamBasedActionBody;
    static constexpr std::string_view class_name = "ACDBASSOCALIGNEDDIMACTIONBODY";
    // The second and third entries have a single D in ALIGNEDIM. Dropping them would leave records
    // under that spelling without a row, so read_assoc would return nothing for them. An object
    // read that way keeps its spelling and is written with it if the target has that class.
    static constexpr std::array<std::string_view, 3> read_names = {"ASSOCALIGNEDDIMACTIONBODY", "ASSOCALIGNEDIMACTIONBODY", "ACDBASSOCALIGNEDIMACTIONBODY"};
    static void start(Model& m) { m.kind = 2; }
    static bool holds(const Model& m) { return m.kind == 2; }
    template <class C, class K, class Env>
    static void fields(C& c, K& k, Env&) {
        param_based_action_body_fields(c, k);
    }
};

// Kind 3. The digit is part of the class name, so the name has to be matched as a whole and not by
// its letters.
struct Assoc3pointangulardimactionbodyMember : AssocMemberBase {
    using Model = ParamBasedActionBody;
    static constexpr std::string_view class_name = "ACDBASSOC3POINTANGULARDIMACTIONBODY";
    static constexpr std::array<std::string_view, 1> read_names = {"ASSOC3POINTANGULARDIMACTIONBODY"};
    static void start(Model& m) { m.kind = 3; }
    static bool holds(const Model& m) { return m.kind == 3; }
    template <class C, class K, class Env>
    static void fields(C& c, K& k, Env&) {
        param_based_action_body_fields(c, k);
    }
};

// Kind 4. The single D in ORDINATEDIM is the full spelling here, as the first word ends in E;
// unlike the aligned dimension, no second form is needed.
struct AssocordinatedimactionbodyMember : AssocMemberBase {
    using Model = ParamBasedActionBody;
    static constexpr std::string_view class_name = "ACDBASSOCORDINATEDIMACTIONBODY";
    static constexpr std::array<std::string_view, 1> read_names = {"ASSOCORDINATEDIMACTIONBODY"};
    static void start(Model& m) { m.kind = 4; }
    static bool holds(const Model& m) { return m.kind == 4; }
    template <class C, class K, class Env>
    static void fields(C& c, K& k, Env&) {
        param_based_action_body_fields(c, k);
    }
};

// Kind 5, the last of the parameter based bodies.
struct AssocrotateddimactionbodyMember : AssocMemberBase {
    using Model = ParamBasedActionBody;
    static constexpr std::string_view class_name = "ACDBASSOCROTATEDDIMACTIONBODY";
    static constexpr std::array<std::string_view, 1> read_names = {"ASSOCROTATEDDIMACTIONBODY"};
    static void start(Model& m) { m.kind = 5; }
    static bool holds(const Model& m) { return m.kind == 5; }
    template <class C, class K, class Env>
    static void fields(C& c, K& k, Env&) {
        param_based_action_body_fields(c, k);
    }
};

// The array body has its own model, separate from the array parameters below, which are objects in
// their own right.
struct AssocarrayactionbodyMember : AssocMemberBase {
    using Model = ArrayActionBody;
    static constexpr std::string_view class_name = "ACDBASSOCARRAYACTIONBODY";
    static constexpr std::array<std::string_view, 1> read_names = {"ASSOCARRAYACTIONBODY"};
    template <class C, class K, class Env>
    static void fields(C& c, K& k, Env&) {
        array_action_body_fields(c, k);
    }
};

// Uses a different model from the plain array body, so the two need no kind number to be told
// apart.
struct AssocarraymodifyactionbodyMember : AssocMemberBase {
    using Model = ArrayModifyActionBody;
    static constexpr std::string_view class_name = "ACDBASSOCARRAYMODIFYACTIONBODY";
    static constexpr std::array<std::string_view, 1> read_names = {"ASSOCARRAYMODIFYACTIONBODY"};
    template <class C, class K, class Env>
    static void fields(C& c, K& k, Env&) {
        array_modify_action_body_fields(c, k);
    }
};

// One of four classes that share ArrayParameters and have neither start nor holds. Nothing in
// these structs marks the model with its class, so the name kept in dxf_name is what brings such
// an object back to the right row.
struct AssocarraypathparametersMember : AssocMemberBase {
    using Model = ArrayParameters;
    static constexpr std::string_view class_name = "ACDBASSOCARRAYPATHPARAMETERS";
    static constexpr std::array<std::string_view, 1> read_names = {"ASSOCARRAYPATHPARAMETERS"};
    template <class C, class K, class Env>
    static void fields(C& c, K& k, Env&) {
        array_parameters_fields(c, k);
    }
};

// Same model and same fields as the path parameters; only the names differ. Clearing dxf_name on
// such an object would lose the information that it is polar.
struct AssocarraypolarparametersMember : AssocMemberBase {
    using Model = ArrayParameters;
    static constexpr std::string_view class_name = "ACDBASSOCARRAYPOLARPARAMETERS";
    static constexpr std::array<std::string_view, 1> read_names = {"ASSOCARRAYPOLARPARAMETERS"};
    template <class C, class K, class Env>
    static void fields(C& c, K& k, Env&) {
        array_parameters_fields(c, k);
    }
};

// Rectangular parameters also depend on the kept name. If the body and the name are set by hand,
// the name must be one this row reads.
struct AssocarrayrectangularparametersMember : AssocMemberBase {
    using Model = ArrayParameters;
    static constexpr std::string_view class_name = "ACDBASSOCARRAYRECTANGULARPARAMETERS";
    static constexpr std::array<std::string_view, 1> read_names = {"ASSOCARRAYRECTANGULARPARAMETERS"};
    template <class C, class K, class Env>
    static void fields(C& c, K& k, Env&) {
        array_parameters_fields(c, k);
    }
};

// Last of the four array parameter classes. It goes with the parameters by its model, not with the
// array modify body that its name resembles.
struct AssocarraymodifyparametersMember : AssocMemberBase {
    using Model = ArrayParameters;
    static constexpr std::string_view class_name = "ACDBASSOCARRAYMODIFYPARAMETERS";
    static constexpr std::array<std::string_view, 1> read_names = {"ASSOCARRAYMODIFYPARAMETERS"};
    template <class C, class K, class Env>
    static void fields(C& c, K& k, Env&) {
        array_parameters_fields(c, k);
    }
};

// A model of its own, hence no kind number; the view parameters further down use another model.
struct AssocviewrepactionbodyMember : AssocMemberBase {
    using Model = ViewRepActionBody;
    static constexpr std::string_view class_name = "ACDBASSOCVIEWREPACTIONBODY";
    static constexpr std::array<std::string_view, 1> read_names = {"ASSOCVIEWREPACTIONBODY"};
    template <class C, class K, class Env>
    static void fields(C& c, K& k, Env&) {
        view_rep_action_body_fields(c, k);
    }
};

// The hatch manager and the hatch parameter near the end are different classes with different
// models, although their names share a stem.
struct AssocviewrephatchmanagerMember : AssocMemberBase {
    using Model = ViewRepHatchManager;
    static constexpr std::string_view class_name = "ACDBASSOCVIEWREPHATCHMANAGER";
    static constexpr std::array<std::string_view, 1> read_names = {"ASSOCVIEWREPHATCHMANAGER"};
    template <class C, class K, class Env>
    static void fields(C& c, K& k, Env&) {
        view_rep_hatch_manager_fields(c, k);
    }
};

// Before a group is written, constraint_group_nodes_described looks through its nodes; one node of
// kind 0 after the first keeps the whole object from being written.
struct Assoc2dconstraintgroupMember : AssocMemberBase {
    using Model = ConstraintGroup;
    static constexpr std::string_view class_name = "ACDBASSOC2DCONSTRAINTGROUP";
    static constexpr std::array<std::string_view, 1> read_names = {"ASSOC2DCONSTRAINTGROUP"};
    template <class C, class K, class Env>
    static void fields(C& c, K& k, Env&) {
        constraint_group_fields(c, k);
    }
};

// The plain parameter. The special parameters below are alternatives of their own, so this row
// matches only bodies that hold exactly this model.
struct AssocactionparamMember : AssocMemberBase {
    using Model = ActionParam;
    static constexpr std::string_view class_name = "ACDBASSOCACTIONPARAM";
    static constexpr std::array<std::string_view, 1> read_names = {"ASSOCACTIONPARAM"};
    template <class C, class K, class Env>
    static void fields(C& c, K& k, Env&) {
        action_param_fields(c, k);
    }
};

// Separate from the plain parameter in model and fields, so the body index alone identifies it.
struct AssoccompoundactionparamMember : AssocMemberBase {
    using Model = CompoundActionParam;
    static constexpr std::string_view class_name = "ACDBASSOCCOMPOUNDACTIONPARAM";
    static constexpr std::array<std::string_view, 1> read_names = {"ASSOCCOMPOUNDACTIONPARAM"};
    template <class C, class K, class Env>
    static void fields(C& c, K& k, Env&) {
        compound_action_param_fields(c, k);
    }
};

// Close in name to the object snap variant below, but the two have different models and are never
// exchanged by the index test.
struct AssocpointrefactionparamMember : AssocMemberBase {
    using Model = PointRefActionParam;
    static constexpr std::string_view class_name = "ACDBASSOCPOINTREFACTIONPARAM";
    static constexpr std::array<std::string_view, 1> read_names = {"ASSOCPOINTREFACTIONPARAM"};
    template <class C, class K, class Env>
    static void fields(C& c, K& k, Env&) {
        point_ref_action_param_fields(c, k);
    }
};

// Its extra word is part of the class name, and its model has a separate description, so changes
// to the point reference fields have to be considered in both functions.
struct AssocosnappointrefactionparamMember : AssocMemberBase {
    using Model = OsnapPointRefActionParam;
    static constexpr std::string_view class_name = "ACDBASSOCOSNAPPOINTREFACTIONPARAM";
    static constexpr std::array<std::string_view, 1> read_names = {"ASSOCOSNAPPOINTREFACTIONPARAM"};
    template <class C, class K, class Env>
    static void fields(C& c, K& k, Env&) {
        osnap_point_ref_action_param_fields(c, k);
    }
};

// Stands before the path parameter here, while the kind table has the path first. That is
// harmless, because a row carries its own alternative index and the row order is not matched with
// the variant.
struct AssocobjectactionparamMember : AssocMemberBase {
    using Model = ObjectActionParam;
    static constexpr std::string_view class_name = "ACDBASSOCOBJECTACTIONPARAM";
    static constexpr std::array<std::string_view, 1> read_names = {"ASSOCOBJECTACTIONPARAM"};
    template <class C, class K, class Env>
    static void fields(C& c, K& k, Env&) {
        object_action_param_fields(c, k);
    }
};

// Found by its index like the other parameters with a model to themselves; no number in the model
// has to be kept up to date.
struct AssocpathactionparamMember : AssocMemberBase {
    using Model = PathActionParam;
    static constexpr std::string_view class_name = "ACDBASSOCPATHACTIONPARAM";
    static constexpr std::array<std::string_view, 1> read_names = {"ASSOCPATHACTIONPARAM"};
    template <class C, class K, class Env>
    static void fields(C& c, K& k, Env&) {
        path_action_param_fields(c, k);
    }
};

// Edge, face and vertex parameters each have a model, so none of them can be taken for another
// when the name is missing.
struct AssocedgeactionparamMember : AssocMemberBase {
    using Model = EdgeActionParam;
    static constexpr std::string_view class_name = "ACDBASSOCEDGEACTIONPARAM";
    static constexpr std::array<std::string_view, 1> read_names = {"ASSOCEDGEACTIONPARAM"};
    template <class C, class K, class Env>
    static void fields(C& c, K& k, Env&) {
        edge_action_param_fields(c, k);
    }
};

// The face parameter describes its data through its own function and shares nothing with the edge
// parameter in this table but the signature.
struct AssocfaceactionparamMember : AssocMemberBase {
    using Model = FaceActionParam;
    static constexpr std::string_view class_name = "ACDBASSOCFACEACTIONPARAM";
    static constexpr std::array<std::string_view, 1> read_names = {"ASSOCFACEACTIONPARAM"};
    template <class C, class K, class Env>
    static void fields(C& c, K& k, Env&) {
        face_action_param_fields(c, k);
    }
};

// Last of the three parameters for an edge, a face or a vertex; like the other two, it is
// recognised without a kind.
struct AssocvertexactionparamMember : AssocMemberBase {
    using Model = VertexActionParam;
    static constexpr std::string_view class_name = "ACDBASSOCVERTEXACTIONPARAM";
    static constexpr std::array<std::string_view, 1> read_names = {"ASSOCVERTEXACTIONPARAM"};
    template <class C, class K, class Env>
    static void fields(C& c, K& k, Env&) {
        vertex_action_param_fields(c, k);
    }
};

// First of four classes on ViewActionParam. They are distinguished by view_kind, a field of
// another name than the kind of the action bodies, with the values 0 to 3.
struct AssocviewborderactionparamMember : AssocMemberBase {
    using Model = ViewActionParam;
    static constexpr std::string_view class_name = "ACDBASSOCVIEWBORDERACTIONPARAM";
    static constexpr std::array<std::string_view, 1> read_names = {"ASSOCVIEWBORDERACTIONPARAM"};
    static void start(Model& m) { m.view_kind = 0; }
    static bool holds(const Model& m) { return m.view_kind == 0; }
    template <class C, class K, class Env>
    static void fields(C& c, K& k, Env&) {
        view_action_param_fields(c, k);
    }
};

// view_kind 1. The marker table lists this class before the border class, which does not matter
// there, as markers are found by name and not by this number.
struct AssocviewrepactionparamMember : AssocMemberBase {
    using Model = ViewActionParam;
    static constexpr std::string_view class_name = "ACDBASSOCVIEWREPACTIONPARAM";
    static constexpr std::array<std::string_view, 1> read_names = {"ASSOCVIEWREPACTIONPARAM"};
    static void start(Model& m) { m.view_kind = 1; }
    static bool holds(const Model& m) { return m.view_kind == 1; }
    template <class C, class K, class Env>
    static void fields(C& c, K& k, Env&) {
        view_action_param_fields(c, k);
    }
};

// view_kind 2, written by start and checked by holds, so both have to change together.
struct AssocviewsymbolactionparamMember : AssocMemberBase {
    using Model = ViewActionParam;
    static constexpr std::string_view class_name = "ACDBASSOCVIEWSYMBOLACTIONPARAM";
    static constexpr std::array<std::string_view, 1> read_names = {"ASSOCVIEWSYMBOLACTIONPARAM"};
    static void start(Model& m) { m.view_kind = 2; }
    static bool holds(const Model& m) { return m.view_kind == 2; }
    template <class C, class K, class Env>
    static void fields(C& c, K& k, Env&) {
        view_action_param_fields(c, k);
    }
};

// view_kind 3, the highest in use for the shared view model.
struct AssocviewstyleactionparamMember : AssocMemberBase {
    using Model = ViewActionParam;
    static constexpr std::string_view class_name = "ACDBASSOCVIEWSTYLEACTIONPARAM";
    static constexpr std::array<std::string_view, 1> read_names = {"ASSOCVIEWSTYLEACTIONPARAM"};
    static void start(Model& m) { m.view_kind = 3; }
    static bool holds(const Model& m) { return m.view_kind == 3; }
    template <class C, class K, class Env>
    static void fields(C& c, K& k, Env&) {
        view_action_param_fields(c, k);
    }
};

// Although its name begins like the view parameters, it has its own model and no view_kind, so it
// is not a fifth value of that numbering.
struct AssocviewrephatchactionparamMember : AssocMemberBase {
    using Model = ViewRepHatchActionParam;
    static constexpr std::string_view class_name = "ACDBASSOCVIEWREPHATCHACTIONPARAM";
    static constexpr std::array<std::string_view, 1> read_names = {"ASSOCVIEWREPHATCHACTIONPARAM"};
    template <class C, class K, class Env>
    static void fields(C& c, K& k, Env&) {
        view_rep_hatch_action_param_fields(c, k);
    }
};

// The label parameter is also outside the view_kind numbering and is found by its body index.
struct AssocviewlabelactionparamMember : AssocMemberBase {
    using Model = ViewLabelActionParam;
    static constexpr std::string_view class_name = "ACDBASSOCVIEWLABELACTIONPARAM";
    static constexpr std::array<std::string_view, 1> read_names = {"ASSOCVIEWLABELACTIONPARAM"};
    template <class C, class K, class Env>
    static void fields(C& c, K& k, Env&) {
        view_label_action_param_fields(c, k);
    }
};

// Can be refused for a target although its class is known there: from AC1027 on,
// assoc_object_writable turns down a parameter that has modeler data.
struct AssocasmbodyactionparamMember : AssocMemberBase {
    using Model = AsmBodyActionParam;
    static constexpr std::string_view class_name = "ACDBASSOCASMBODYACTIONPARAM";
    static constexpr std::array<std::string_view, 1> read_names = {"ASSOCASMBODYACTIONPARAM"};
    template <class C, class K, class Env>
    static void fields(C& c, K& k, Env&) {
        asm_body_action_param_fields(c, k);
    }
};

// The list that makes the member structs effective: a class is read, visited and written through
// its row, and a struct left out here would have no part in any of that. Each entry is built at
// compile time from one member. A new class needs a struct, a row here and, for its fallback
// marker, an entry in kAssocSubclassMarkers.
constexpr AssocObjectRow kAssocObjectRows[] = {
    family_row<AssocObjectFamily, AssocactionMember>(),
    family_row<AssocObjectFamily, AssocnetworkMember>(),
    family_row<AssocObjectFamily, AssocvariableMember>(),
    family_row<AssocObjectFamily, AssocdependencyMember>(),
    family_row<AssocObjectFamily, AssocvaluedependencyMember>(),
    family_row<AssocObjectFamily, AssocgeomdependencyMember>(),
    family_row<AssocObjectFamily, AssocdimdependencybodyMember>(),
    family_row<AssocObjectFamily, DimassocMember>(),
    family_row<AssocObjectFamily, PersubentmgrMember>(),
    family_row<AssocObjectFamily, AssocperssubentmanagerMember>(),
    family_row<AssocObjectFamily, AssocplanesurfaceactionbodyMember>(),
    family_row<AssocObjectFamily, AssocextendsurfaceactionbodyMember>(),
    family_row<AssocObjectFamily, AssocextrudedsurfaceactionbodyMember>(),
    family_row<AssocObjectFamily, AssocloftedsurfaceactionbodyMember>(),
    family_row<AssocObjectFamily, AssocnetworksurfaceactionbodyMember>(),
    family_row<AssocObjectFamily, AssocoffsetsurfaceactionbodyMember>(),
    family_row<AssocObjectFamily, AssocrevolvedsurfaceactionbodyMember>(),
    family_row<AssocObjectFamily, AssoctrimsurfaceactionbodyMember>(),
    family_row<AssocObjectFamily, AssocblendsurfaceactionbodyMember>(),
    family_row<AssocObjectFamily, AssocpatchsurfaceactionbodyMember>(),
    family_row<AssocObjectFamily, AssocfilletsurfaceactionbodyMember>(),
    family_row<AssocObjectFamily, AssocsweptsurfaceactionbodyMember>(),
    family_row<AssocObjectFamily, AssocedgechamferactionbodyMember>(),
    family_row<AssocObjectFamily, AssocedgefilletactionbodyMember>(),
    family_row<AssocObjectFamily, AssocrestoreentitystateactionbodyMember>(),
    family_row<AssocObjectFamily, AssocmleaderactionbodyMember>(),
    family_row<AssocObjectFamily, AssocaligneddimactionbodyMember>(),
    family_row<AssocObjectFamily, Assoc3pointangulardimactionbodyMember>(),
    family_row<AssocObjectFamily, AssocordinatedimactionbodyMember>(),
    family_row<AssocObjectFamily, AssocrotateddimactionbodyMember>(),
    family_row<AssocObjectFamily, AssocarrayactionbodyMember>(),
    family_row<AssocObjectFamily, AssocarraymodifyactionbodyMember>(),
    family_row<AssocObjectFamily, AssocarraypathparametersMember>(),
    family_row<AssocObjectFamily, AssocarraypolarparametersMember>(),
    family_row<AssocObjectFamily, AssocarrayrectangularparametersMember>(),
    family_row<AssocObjectFamily, AssocarraymodifyparametersMember>(),
    family_row<AssocObjectFamily, AssocviewrepactionbodyMember>(),
    family_row<AssocObjectFamily, AssocviewrephatchmanagerMember>(),
    family_row<AssocObjectFamily, Assoc2dconstraintgroupMember>(),
    family_row<AssocObjectFamily, AssocactionparamMember>(),
    family_row<AssocObjectFamily, AssoccompoundactionparamMember>(),
    family_row<AssocObjectFamily, AssocpointrefactionparamMember>(),
    family_row<AssocObjectFamily, AssocosnappointrefactionparamMember>(),
    family_row<AssocObjectFamily, AssocobjectactionparamMember>(),
    family_row<AssocObjectFamily, AssocpathactionparamMember>(),
    family_row<AssocObjectFamily, AssocedgeactionparamMember>(),
    family_row<AssocObjectFamily, AssocfaceactionparamMember>(),
    family_row<AssocObjectFamily, AssocvertexactionparamMember>(),
    family_row<AssocObjectFamily, AssocviewborderactionparamMember>(),
    family_row<AssocObjectFamily, AssocviewrepactionparamMember>(),
    family_row<AssocObjectFamily, AssocviewsymbolactionparamMember>(),
    family_row<AssocObjectFamily, AssocviewstyleactionparamMember>(),
    family_row<AssocObjectFamily, AssocviewrephatchactionparamMember>(),
    family_row<AssocObjectFamily, AssocviewlabelactionparamMember>(),
    family_row<AssocObjectFamily, AssocasmbodyactionparamMember>(),
};

// The implementing class name of the record's class, as the drawing stores it.
std::string program_class_name(const ObjectReadArgs& a) {
    // Without a class collection there is nothing to look up. The empty result makes
    // assoc_subclass_marker go on to its own table.
    if (!a.context.classes) return {};
    const auto& names = a.context.classes->class_names_by_number;
    // For a class-defined object the record's type is the class number, so it serves directly as
    // the key; the cast brings it to the signed 16-bit form used for the lookup.
    const auto it = names.find(static_cast<std::int16_t>(a.entry.raw_type));
    // A number the drawing does not list gives an empty string, which callers treat the same as
    // having no collection.
    return it != names.end() ? it->second : std::string();
}

// The subclass marker of each associative class, by canonical class name.
constexpr std::pair<std::string_view, std::string_view> kAssocSubclassMarkers[] = {
    {"ASSOCACTION", "AcDbAssocAction"},
    {"ASSOCNETWORK", "AcDbAssocNetwork"},
    {"ASSOCVARIABLE", "AcDbAssocVariable"},
    {"ASSOCDEPENDENCY", "AcDbAssocDependency"},
    {"ASSOCVALUEDEPENDENCY", "AcDbAssocValueDependency"},
    {"ASSOCGEOMDEPENDENCY", "AcDbAssocGeomDependency"},
    {"ASSOCDIMDEPENDENCYBODY", "AcDbAssocDimDependencyBody"},
    {"DIMASSOC", "AcDbDimAssoc"},
    {"PERSUBENTMGR", "AcDbPersSubentManager"},
    {"ASSOCPERSSUBENTMANAGER", "AcDbAssocPersSubentManager"},
    {"ASSOCPLANESURFACEACTIONBODY", "AcDbAssocPlaneSurfaceActionBody"},
    {"ASSOCEXTENDSURFACEACTIONBODY", "AcDbAssocExtendSurfaceActionBody"},
    {"ASSOCEXTRUDEDSURFACEACTIONBODY", "AcDbAssocExtrudedSurfaceActionBody"},
    {"ASSOCLOFTEDSURFACEACTIONBODY", "AcDbAssocLoftedSurfaceActionBody"},
    {"ASSOCNETWORKSURFACEACTIONBODY", "AcDbAssocNetworkSurfaceActionBody"},
    {"ASSOCOFFSETSURFACEACTIONBODY", "AcDbAssocOffsetSurfaceActionBody"},
    {"ASSOCREVOLVEDSURFACEACTIONBODY", "AcDbAssocRevolvedSurfaceActionBody"},
    {"ASSOCTRIMSURFACEACTIONBODY", "AcDbAssocTrimSurfaceActionBody"},
    {"ASSOCBLENDSURFACEACTIONBODY", "AcDbAssocBlendSurfaceActionBody"},
    {"ASSOCPATCHSURFACEACTIONBODY", "AcDbAssocPatchSurfaceActionBody"},
    {"ASSOCFILLETSURFACEACTIONBODY", "AcDbAssocFilletSurfaceActionBody"},
    {"ASSOCSWEPTSURFACEACTIONBODY", "AcDbAssocSweptSurfaceActionBody"},
    {"ASSOCEDGECHAMFERACTIONBODY", "AcDbAssocEdgeChamferActionBody"},
    {"ASSOCEDGEFILLETACTIONBODY", "AcDbAssocEdgeFilletActionBody"},
    {"ASSOCRESTOREENTITYSTATEACTIONBODY", "AcDbAssocRestoreEntityStateActionBody"},
    {"ASSOCMLEADERACTIONBODY", "AcDbAssocMLeaderActionBody"},
    {"ASSOCALIGNEDDIMACTIONBODY", "AcDbAssocAlignedDimActionBody"},
    {"ASSOC3POINTANGULARDIMACTIONBODY", "AcDbAssoc3PointAngularDimActionBody"},
    {"ASSOCORDINATEDIMACTIONBODY", "AcDbAssocOrdinateDimActionBody"},
    {"ASSOCROTATEDDIMACTIONBODY", "AcDbAssocRotatedDimActionBody"},
    {"ASSOCARRAYACTIONBODY", "AcDbAssocArrayActionBody"},
    {"ASSOCARRAYMODIFYACTIONBODY", "AcDbAssocArrayModifyActionBody"},
    {"ASSOCARRAYPATHPARAMETERS", "AcDbAssocArrayPathParameters"},
    {"ASSOCARRAYPOLARPARAMETERS", "AcDbAssocArrayPolarParameters"},
    {"ASSOCARRAYRECTANGULARPARAMETERS", "AcDbAssocArrayRectangularParameters"},
    {"ASSOCARRAYMODIFYPARAMETERS", "AcDbAssocArrayModifyParameters"},
    {"ASSOCVIEWREPACTIONBODY", "AcDbAssocViewRepActionBody"},
    {"ASSOCVIEWREPHATCHMANAGER", "AcDbAssocViewRepHatchManager"},
    {"ASSOC2DCONSTRAINTGROUP", "AcDbAssoc2dConstraintGroup"},
    {"ASSOCACTIONPARAM", "AcDbAssocActionParam"},
    {"ASSOCCOMPOUNDACTIONPARAM", "AcDbAssocCompoundActionParam"},
    {"ASSOCPOINTREFACTIONPARAM", "AcDbAssocPointRefActionParam"},
    {"ASSOCOSNAPPOINTREFACTIONPARAM", "AcDbAssocOsnapPointRefActionParam"},
    {"ASSOCOBJECTACTIONPARAM", "AcDbAssocObjectActionParam"},
    {"ASSOCPATHACTIONPARAM", "AcDbAssocPathActionParam"},
    {"ASSOCEDGEACTIONPARAM", "AcDbAssocEdgeActionParam"},
    {"ASSOCFACEACTIONPARAM", "AcDbAssocFaceActionParam"},
    {"ASSOCVERTEXACTIONPARAM", "AcDbAssocVertexActionParam"},
    {"ASSOCASMBODYACTIONPARAM", "AcDbAssocAsmbodyActionParam"},
    {"ASSOCVIEWREPACTIONPARAM", "AcDbAssocViewRepActionParam"},
    {"ASSOCVIEWBORDERACTIONPARAM", "AcDbAssocViewBorderActionParam"},
    {"ASSOCVIEWSYMBOLACTIONPARAM", "AcDbAssocViewSymbolActionParam"},
    {"ASSOCVIEWSTYLEACTIONPARAM", "AcDbAssocViewStyleActionParam"},
    {"ASSOCVIEWREPHATCHACTIONPARAM", "AcDbAssocViewRepHatchActionParam"},
    {"ASSOCVIEWLABELACTIONPARAM", "AcDbAssocViewLabelActionParam"},
};

// The marker an associative object keeps: its class's program name as the
// drawing stores it, else the marker of its class's canonical name (empty
// when neither gives one).
std::string assoc_subclass_marker(const ObjectReadArgs& a, std::string_view upper_name) {
    // The drawing's own spelling comes first, so that a marker which differs from the table is
    // kept as it was stored.
    std::string own = program_class_name(a);
    if (!own.empty()) return own;
    // The table has one key per class, while a record can come under several names. Searching with
    // the raw name would miss those that are not the canonical one.
    const std::string canonical = canonical_class_name(upper_name);
    for (const auto& [name, marker] : kAssocSubclassMarkers)
        if (name == canonical) return std::string(marker);
    // An empty marker does not make the reading fail; read_assoc stores it and still returns the
    // object.
    return {};
}

// Reads the rest of the record by the row that names `upper_name` into an
// associative object that keeps the name; none when no row reads the name
// or the record is not read exactly.
std::optional<NonGraphicalObject> read_assoc(ObjectReadArgs& a, std::string_view upper_name) {
    // The same lookup read_assoc_object may already have made. It is repeated because the second
    // route arrives here with a name that has not been tested.
    const AssocObjectRow* row = family_row_for_name(assoc_object_rows(), upper_name);
    // Two cases end here before the record's data is touched: no row for the name, and a row
    // without a read function.
    if (!row || !row->read) return std::nullopt;
    ObjectFamilyReading reading{a};
    AssocObject o;
    // Fills the body in place. The common data has been read by now, so what remains is the part
    // that belongs to the class.
    row->read(a.c, reading, o.body);
    // Both tests are needed. The first reports a doubt raised while the fields were read, the
    // second whether the record was used up as it should be. If either fails, the partly filled
    // object is dropped, so a misread body is never passed on as a good one.
    if (!reading.exact || !record_read_exactly(a.c)) return std::nullopt;
    // Keeps the name that found the row, which may be the program class name and not the record's
    // DXF name. assoc_object_row_of relies on it later, above all for the array parameters. The
    // copy also makes the object independent of the caller's string.
    o.dxf_name = std::string(upper_name);
    o.subclass_marker = assoc_subclass_marker(a, upper_name);
    // Records which version the data came from, narrowed to one byte for storage in the object.
    o.source_version = static_cast<std::uint8_t>(a.c.ctx().version);
    // Identity and links are not part of the class's fields: the handle comes from the entry, and
    // the owner, the reactors and the extension dictionary from the common data read earlier.
    o.handle = a.entry.handle;
    o.owner_handle = a.common.owner;
    o.links.reactors = a.common.reactors;
    o.links.xdictionary = a.common.xdictionary;
    return NonGraphicalObject(std::move(o));
}

// The type an associative object is written with: its class's number.
std::optional<std::uint16_t> assoc_object_code(const ObjectWriter& w, const AssocObject& o) {
    // Gives nothing when the target has no number for the chosen name, which is how a drawing
    // without the class refuses the object. Name and number come from the same helpers that
    // assoc_object_class_name uses, so the two cannot disagree.
    return object_class_number(w, assoc_object_class_name(w, o));
}

}  // namespace

// The span refers to a constant array with static lifetime, so callers may keep it and the row
// pointers taken from it.
std::span<const FamilyRow<AssocObjectFamily>> assoc_object_rows() { return kAssocObjectRows; }

// Chooses the name first and reads once. The DXF name has priority, and the program class name is
// used when no row knows the former. Reading consumes the record, so there is no second attempt
// under the other name after a failed one.
std::optional<NonGraphicalObject> read_assoc_object(ObjectReadArgs& a) {
    // Once a row knows the DXF name, its result is final, even when it is empty because the record
    // was not read exactly.
    if (family_row_for_name(assoc_object_rows(), a.dxf_name)) return read_assoc(a, a.dxf_name);
    // Reached for a record whose DXF name is unknown here but whose class may still be recognised
    // by its program name. If that has no row either, read_assoc returns nothing.
    return read_assoc(a, record_program_class_name(a));
}

// Finds the row that visits and writes an object. The kept name is believed only if its row has
// the same body index and accepts the body's kind, so a name left over after the body was replaced
// does no harm.
const AssocObjectRow* assoc_object_row_of(const AssocObject& o) {
    // A body several classes share without a kind of its own (the array
    // parameters) is written by the row of the class it was read under.
    if (const AssocObjectRow* row = family_row_for_name(assoc_object_rows(), o.dxf_name);
        row && row->alternative == o.body.index() && row->holds(o.body))
        return row;
    // Taken when the name is missing, unknown or at odds with the body. The body alone then
    // decides, which is exact for models with a kind or with a single class.
    return family_row_of(assoc_object_rows(), o.body);
}

// Picks the name under which the target knows the object's class, from the most faithful to the
// most general: the object's own, the row's class name, then the other names in their order. For a
// network read as ASSOCNETWORK, a target that has a number only for ACDBASSOCNETWORK gets the
// latter. The view may point into the object, so it must not outlive it.
std::string_view assoc_object_class_name(const ObjectWriter& w, const AssocObject& o) {
    const AssocObjectRow* row = assoc_object_row_of(o);
    // No row means no class to name, and the result is empty.
    if (!row) return {};
    // The own name must pass both tests: the chosen row has to read it, since that row may have
    // been found by the body, and the target has to have a number for it.
    if (!o.dxf_name.empty() && row->reads_name(o.dxf_name) && object_class_number(w, o.dxf_name)) return o.dxf_name;
    // The usual outcome when the object was made without a name or under a spelling the target
    // does not list.
    if (object_class_number(w, row->class_name)) return row->class_name;
    // Covers a target that registers the class only under one of its other names.
    for (std::string_view n : row->read_names)
        if (object_class_number(w, n)) return n;
    // Still gives a name when the target has none of them, so a caller can tell which class is
    // lacking; assoc_object_code then finds no number for it.
    return row->class_name;
}

namespace {

// A constraint group is written from its fields only when the description
// knows every node's data: a node of a class it does not know (or without a
// class, as a DXF group of the unnamed layout gives it) would not read back.
bool constraint_group_nodes_described(const AssocBody& body) {
    // Bodies of the other kinds have no nodes to judge and pass, which lets the caller ask without
    // testing the type first.
    const auto* g = std::get_if<ConstraintGroup>(&body);
    if (!g) return true;
    // The first node is left out of the test, so a group with one node or none passes. With node
    // kinds 0, 7 and 1 the group is accepted; with 0, 7 and 0 the third node rejects it.
    for (std::size_t i = 1; i < g->nodes.size(); ++i)
        if (g->nodes[i].data.kind == 0) return false;
    return true;
}

}  // namespace

// Decides whether an object can go into the target without loss, before anything is written. The
// object must hold an AssocObject, as the pointer is used without a test. write_assoc_object
// repeats only the tests for a row and a class number, so the refusals by content have to be asked
// for here first.
bool assoc_object_writable(const ObjectWriter& w, const NonGraphicalObject& o) {
    const AssocObject& k = *o.get_if<AssocObject>();
    // Tested first, since an object without a row has no function that could write its body.
    if (!assoc_object_row_of(k)) return false;
    // A geometry dependency goes out only when its subentity identifier's
    // class is known in the target's form: the forms before and from AC1027
    // hold the same subentity with other data, and no rule is known that
    // turns one into the other.
    if (const auto* g = std::get_if<AssocGeomDependencyBody>(&k.body);
        g && !pers_subent_id_writable(g->geom_text, w.ctx.version))
        return false;
    // The group is refused as a whole; leaving out single nodes would shift the positions of those
    // behind them.
    if (!constraint_group_nodes_described(k.body)) return false;
    // From AC1027 the records of these objects hold no body (the modeler
    // data of solids lies in the data store, and these have none there): a
    // parameter with a body is not written there rather than written
    // without it.
    if (const auto* p = std::get_if<AsmBodyActionParam>(&k.body);
        p && w.ctx.version >= DwgVersion::AC1027 && modeler_body_present(p->body.modeler_data))
        return false;
    // Last comes the target itself: even a fully described object needs a class number there,
    // because that number is the type its record begins with.
    return assoc_object_code(w, k).has_value();
}

// Leads a handle codec over the object, first the frame that objects have in common and then the
// class's own part through its row. The object is passed as changeable, so the codec can alter
// what it visits. It must hold an AssocObject.
void visit_assoc_object(RecordHandleCodec& c, NonGraphicalObject& o) {
    AssocObject& k = *o.get_if<AssocObject>();
    visit_object_frame(c, k);
    // The same row choice as for writing, so both walk the body by the same class. Without a row
    // the frame alone is visited.
    if (const AssocObjectRow* row = assoc_object_row_of(k)) row->visit(c, k.body);
}

// Writes one complete record: the common data, the class's fields, then the closing step. This
// order is fixed, as the fields follow the common data in the record and the closing needs both in
// place.
void write_assoc_object(ObjectWriter& w, const NonGraphicalObject& o) {
    const AssocObject& k = *o.get_if<AssocObject>();
    const AssocObjectRow* row = assoc_object_row_of(k);
    // The number is looked up only when there is a row. Both failures thus end in the same empty
    // value and need a single test.
    const std::optional<std::uint16_t> code = row ? assoc_object_code(w, k) : std::nullopt;
    // Leaves before the first output, so an object that cannot be written leaves no half-begun
    // record behind. The caller gets no message, which is another reason to ask
    // assoc_object_writable beforehand.
    if (!code) return;
    // Starts the record with the class number as its type, followed by the handle, the owner and
    // the links that read_assoc stored, so they go out again as they are held in the object.
    write_common_object_data(w, *code, k.handle, k.owner_handle, k.links.reactors, k.links.xdictionary,
                             std::nullopt, false);
    // Made after the common data, so that the body's fields continue the record just begun.
    RecordWriteCodec c = record_codec(w);
    row->write(c, w, k.body);
    // Closes the record under the object's handle. Nothing of this object may be written after it.
    finish_object_record(w, k.handle);
}

}  // namespace tessark
