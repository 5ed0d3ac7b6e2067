// The table lives apart from the base classes, so that the base header and
// the ciphers built on it do not include each other.
#include "cipher/CXcipher_table.h"

#include "cipher/CXblowfish.h"
#include "cipher/CXcrypt.h"
#include "cipher/CXdes.h"
#include "cipher/CXrc4.h"
#include "cipher/CXrijndael.h"
#include "cipher/CXserpent.h"
#include "cipher/CXtwofish.h"

#include <algorithm>

namespace cipher {

namespace {

// A row whose id, name and factory come from the class C.
template <class C>
constexpr CipherRow row(int code, const char *caption, const char *control, const char *help_name)
{
    return {code, C::algorithm_id, C::algorithm_name, caption, control, help_name,
            []() -> std::unique_ptr<TCX_cipher> { return std::make_unique<C>(); }};
}

constexpr CipherRow kRows[] = {
    row<TCX_blowfish>(1, "Blowfish", "rd_blowfish", "Blowfish"),
    row<TCX_rc4>(2, "RC4 ", "rd_rc4", "RC4"),
    row<TCX_3des>(3, "3 DES", "rd_3des", "triple DES"),
    row<TCX_twofish>(4, "Twofish", "rd_twofish", "Twofish"),
    row<TCX_serpent>(5, "Serpent", "rd_serpent", "Serpent"),
    row<TCX_rijndael>(6, "Rijndael", "rd_Rijndael", "Rijndael"),
};

}  // namespace

std::span<const CipherRow> cipher_table()
{
    return kRows;
}

const CipherRow *cipher_row(int code)
{
    const auto it = std::find_if(std::begin(kRows), std::end(kRows),
                                 [code](const CipherRow &r) { return r.code == code; });
    return it == std::end(kRows) ? nullptr : it;
}

}  // namespace cipher

std::unique_ptr<TCX_cipher> create_cipher(int CipherCode)
{
    const cipher::CipherRow *r = cipher::cipher_row(CipherCode);
    return r ? r->make() : nullptr;
}
