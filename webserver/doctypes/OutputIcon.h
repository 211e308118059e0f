#pragma once
// What the output screens share: a component's icon bytes as an image resource, and a
// translated text with "%s" filled in.

#include <memory>
#include <string>
#include <vector>

namespace webui {
class WMemoryResource;
}

// A JPEG resource of the icon (any image format OpenCV reads); null when there is none or it
// cannot be read.
std::unique_ptr<webui::WMemoryResource> OutputIconResource(const std::string& bytes);

// The text with its first "%s" replaced by the value.
std::string OutputFilled(const std::string& text, const std::string& value);
// The text with its "%s" replaced by the values in turn (a "%s" inside a value stays).
std::string OutputFilled(const std::string& text, const std::vector<std::string>& values);
