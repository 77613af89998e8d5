#pragma once
// The text of the about page.
#include <QString>

namespace matfit {

class VersionInfoReader;

/// "<Comments>", "（<ProductName>专用）", "版本:<ProductVersion>", then the contact line
/// and two lines naming the maker, joined by CR LF. Missing values leave empty places.
QString aboutText(const VersionInfoReader& version);

}  // namespace matfit
