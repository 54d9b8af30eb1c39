#include "korax/documents/xml/Document.hpp"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace XML {

std::unique_ptr<_Node> Document::Clone() {
    if (auto owned = TakeOutOfContainer()) return owned;
    auto copy = std::make_unique<Document>();
    MoveLinksTo(*copy);
    return copy;
}

std::string Document::Write(int flags, TextConverter converter) const {
    return FirstChild()->Write(flags, converter);
}

bool Document::LoadFile(const std::string& path, TextConverter converter) {
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) return false;  // opens, but reads nothing
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    std::string content((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad()) return false;
    LoadText(content, converter);
    return true;
}

bool Document::LoadText(std::string_view text, TextConverter converter) {
    DestroyChildren();
    return Parse(*this, text, converter);
}

}  // namespace XML
