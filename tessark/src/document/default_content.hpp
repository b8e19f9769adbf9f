#pragma once
// The default content in two steps, for readers that take the class table
// from the file: copying the default classes is most of the cost of a new
// document, and a read that replaces them need not pay it.
#include "document/document.hpp"

namespace tessark {

// Builds the default content into a document made by `empty_document`,
// except the classes, which stay as they are. `create_default_content` is
// this and then the default classes.
void create_default_records(Document& doc);

// A document with the header defaults and the default content, and the
// given classes in place of the default ones.
Document new_document_with_classes(ClassCollection classes);

}  // namespace tessark
