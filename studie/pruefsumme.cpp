/*
 * Computes SHA-256 sums through OpenSSL's EVP interface. A Pruefsumme owns one digest context,
 * takes bytes in any number of pieces through hinzufuegen, and hex() finishes the sum into
 * lower-case hex. sha256 and dateiSha256 wrap this for a string and for a file's bytes.
 */
#include "pruefsumme.h"

#include <openssl/evp.h>

#include <cstdio>

Pruefsumme::Pruefsumme() : kontext(EVP_MD_CTX_new())
{
    EVP_DigestInit_ex(static_cast<EVP_MD_CTX *>(kontext), EVP_sha256(), nullptr);
}

Pruefsumme::~Pruefsumme()
{
    EVP_MD_CTX_free(static_cast<EVP_MD_CTX *>(kontext));
}

void Pruefsumme::hinzufuegen(std::string_view daten)
{
    EVP_DigestUpdate(static_cast<EVP_MD_CTX *>(kontext), daten.data(), daten.size());
}

std::string Pruefsumme::hex()
{
    unsigned char summe[EVP_MAX_MD_SIZE];
    unsigned int laenge = 0;
    // Finalizing ends the sum, so hex() gives the digest once per object.
    EVP_DigestFinal_ex(static_cast<EVP_MD_CTX *>(kontext), summe, &laenge);
    static const char ziffern[] = "0123456789abcdef";
    std::string text;
    for (unsigned int i = 0; i < laenge; ++i) {
        // High nibble first, so the byte 0xA5 becomes "a" followed by "5".
        text += ziffern[summe[i] >> 4];
        text += ziffern[summe[i] & 15];
    }
    return text;
}

std::string sha256(std::string_view daten)
{
    Pruefsumme p;
    p.hinzufuegen(daten);
    return p.hex();
}

bool dateiSha256(const std::string &pfad, std::string &hex)
{
    std::FILE *ein = std::fopen(pfad.c_str(), "rb");
    if (!ein)
        return false;
    Pruefsumme p;
    char puffer[1 << 16];
    for (std::size_t n; (n = std::fread(puffer, 1, sizeof puffer, ein)) > 0;)
        p.hinzufuegen(std::string_view(puffer, n));
    // Only a read error, not end of file, makes the result false; hex is still set, from the bytes
    // read so far.
    const bool gut = !std::ferror(ein);
    std::fclose(ein);
    hex = p.hex();
    return gut;
}
