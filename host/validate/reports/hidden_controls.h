#pragma once

// The characters the escaping rule hides (hiddenControlLength), written in a
// report's own form of a character reference, so that a report read back
// holds them as they were and a report looked at shows none of them raw.
#include <string>
#include <string_view>

namespace host::validate {

// Each as \uXXXX, for a JSON document already written.
std::string jsonReferencingHidden(std::string_view json);
// Each as &#xXXXX;, for an XML document already written.
std::string xmlReferencingHidden(std::string_view xml);

}  // namespace host::validate
