/*
 * Measures and moves an OLE frame through its two corners alone, leaving the object's data as it
 * is.
 */
#include "entities/kinds/ole2frame.hpp"

#include "entities/geometry_rules.hpp"

namespace tessark {

Ole2Frame new_ole2frame() { return Ole2Frame{}; }

// Growing from one corner to the other makes their order irrelevant: the default corners (1,1,0)
// and (0,0,0) span 0 to 1 in X and Y.
BoundingBox Ole2Frame::bounding_box() const {
    BoundingBox box = BoundingBox::from_point(upper_left_corner);
    extend_box(box, lower_right_corner);
    return box;
}

void Ole2Frame::translate(const Vector3& d) {
    upper_left_corner = upper_left_corner + d;
    lower_right_corner = lower_right_corner + d;
}

void Ole2Frame::transform(const Matrix4& m) {
    upper_left_corner = map_point(m, upper_left_corner);
    lower_right_corner = map_point(m, lower_right_corner);
}

}  // namespace tessark
