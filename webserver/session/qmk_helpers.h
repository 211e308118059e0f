#pragma once
// Small helpers that several screens share: the web resource prefix, icon markup, number
// texts and the document-management system's property data types.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

// "qmv/": the prefix of every web resource (icons, style sheets) under the document root.
std::string qmk_res_folder();
// The markup unchanged; screens pass icon image tags through it before showing them.
std::string qmk_icon_html(const std::string& html);
// The decimal digits of the number, without separators.
std::string qmk_u64_text(std::uint64_t value);
// The English description of an M-Files property data type number.
std::string mfiles_datatype_description(int type);
// The pattern with each "%s" replaced, in order, by the next argument (left as it is when
// the arguments run out); arguments are never read as patterns.
std::string qmk_fill_text(const std::string& pattern, std::initializer_list<std::string> arguments);
std::string qmk_fill_text(const std::string& pattern, const std::vector<std::string>& arguments);
// The first `count` characters (code points) of a UTF-8 text.
std::string qmk_utf8_prefix(const std::string& text, std::size_t count);
