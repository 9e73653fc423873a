#pragma once
// XML documents: tinyxml2 as it is. Include this header and link `engine_data` (or `engine`);
// the module carries tinyxml2's include path and library.

#include <tinyxml2.h>
