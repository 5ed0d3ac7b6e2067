// The factory lives apart from the base classes, so that the base header
// and the ciphers built on it do not include each other.
#include "cipher/CXcrypt.h"

#include "cipher/CXblowfish.h"
#include "cipher/CXdes.h"
#include "cipher/CXrc4.h"
#include "cipher/CXrijndael.h"
#include "cipher/CXserpent.h"
#include "cipher/CXtwofish.h"

std::unique_ptr<TCX_cipher> create_cipher(int CipherCode)
{
    switch (CipherCode) {
    case cipher_code_blowfish: return std::make_unique<TCX_blowfish>();
    case cipher_code_rc4: return std::make_unique<TCX_rc4>();
    case cipher_code_3des: return std::make_unique<TCX_3des>();
    case cipher_code_twofish: return std::make_unique<TCX_twofish>();
    case cipher_code_serpent: return std::make_unique<TCX_serpent>();
    case cipher_code_rijndael: return std::make_unique<TCX_rijndael>();
    default: return nullptr;
    }
}
