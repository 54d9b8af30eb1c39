// What a printout could not put on paper whole: more items, payments or
// observations than the records hold, a key that is no access key, a
// symbol that cannot be encoded or does not fit the paper. Thrown before
// anything is printed wherever that can be known then, so that a printout
// either carries all of its document or fails; the message (Latin-1, ending
// in a line feed) names what and why.
#pragma once

#include <stdexcept>

namespace Palvo::DocumentoFiscal {

class ConteudoNaoImpresso : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace Palvo::DocumentoFiscal
