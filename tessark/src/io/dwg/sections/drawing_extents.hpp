#pragma once
// The drawing extents that a written file's header carries: the box of the
// entities of a space as they are drawn, block references with the
// contents of their blocks.
#include <optional>
#include <span>

#include "document/document.hpp"
#include "document/geometry.hpp"

namespace tessark {

// The union of what the given entities add to the extents, none when
// nothing adds anything:
// - an entity of most kinds adds its bounding box (kinds without geometry
//   add nothing; rays and construction lines add only their base points);
// - a block reference adds the contents of its block placed by its
//   insertion point, scale factors, rotation, normal and (for an array
//   insert) its rows and columns, and its visible attributes; a block
//   without contents (an external reference) adds nothing;
// - a dimension adds its defining points and the contents of its block.
// Block contents are gathered once per block, nested references included (a
// block that refers to itself adds nothing the second time round); they are
// kept as the corners of their outline across the block's plane, so that a
// rotated reference adds a box close to the drawn one.
std::optional<BoundingBox> extents_of_entities(const Document& doc, std::span<const EntityType* const> entities);

}  // namespace tessark
