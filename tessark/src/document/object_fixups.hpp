#pragma once

namespace tessark {

struct Document;

// Gives every extended record that a dictionary lists the name under which
// it is listed; one listed under several names takes the greatest of them
// (byte order). Records listed only by dictionaries with a default entry
// keep their names.
void name_xrecords_from_dictionaries(Document& doc);

// Copies the advanced-material values that a material keeps in the
// "ADVMATERIAL" extended record of its extension dictionary into the
// material itself and marks it. Running it twice changes nothing more.
void apply_advmaterial_xrecords(Document& doc);

}  // namespace tessark
