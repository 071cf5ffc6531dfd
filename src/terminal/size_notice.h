// The notice a terminal too small for the picture shows instead of it.
#pragma once

#include <string>
#include <vector>

namespace nuvo {

// The lines of the notice, each at most `cols` wide (words wrapped, a word
// longer than a line cut), for a picture of needCols x needRows in a
// terminal of cols x rows.
std::vector<std::string> SizeNoticeLines(int needCols, int needRows, int cols, int rows);

}  // namespace nuvo
