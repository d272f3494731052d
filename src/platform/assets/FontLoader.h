#pragma once
// Fonts baked by the asset tool: a JSON file of metrics beside its distance-field atlas.
#include <memory>
#include <string>

#include "platform/ui/Font.h"

namespace fp {

std::shared_ptr<Font> loadFontFile(const std::string& file, std::string& error);
std::shared_ptr<Font> parseFont(const std::string& json, const std::string& folder, std::string& error);

}  // namespace fp
