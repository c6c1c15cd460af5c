#pragma once

#include <string>
#include <string_view>

// SHA-256 in lower-case hex, for the study's record of its plan and start
// files (OpenSSL's libcrypto).
class Pruefsumme
{
public:
    Pruefsumme();
    ~Pruefsumme();
    Pruefsumme(const Pruefsumme &) = delete;
    Pruefsumme &operator=(const Pruefsumme &) = delete;

    void hinzufuegen(std::string_view daten);
    std::string hex(); // ends the sum

private:
    void *kontext;
};

std::string sha256(std::string_view daten);
// The sum of a file's bytes; false when it cannot be read.
bool dateiSha256(const std::string &pfad, std::string &hex);
