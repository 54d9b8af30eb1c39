#include "korax/documents/xml/Document.hpp"

#include <cstddef>
#include <limits>

#include "platform/file/RegularFile.hpp"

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
    // Only a regular file is read: a FIFO would wait for a writer, a
    // device would be acted on.
    const platform::file::WholeFile file = platform::file::ReadWholeFile(path, std::numeric_limits<std::size_t>::max());
    if (!file.Ok()) return false;
    return LoadText(file.text, converter);
}

bool Document::LoadText(std::string_view text, TextConverter converter) {
    DestroyChildren();
    return Parse(*this, text, converter);
}

}  // namespace XML
