#include "core/platform/temporaryname.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

#include <algorithm>

namespace {

constexpr std::string_view Prefix = ".veltrane-";
constexpr std::string_view Suffix = ".tmp";
constexpr std::string_view Letters = "abcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::size_t RandomLength = 10;
constexpr std::size_t CheckLength = 6;

// Six letters or digits drawn from a hash of the random ones: 36^6, some 2.2 billion values.
std::string checkValue(std::string_view random)
{
    const QByteArray hash = QCryptographicHash::hash(
            QByteArrayView(random.data(), qsizetype(random.size())), QCryptographicHash::Sha256);
    std::string check;
    for (std::size_t i = 0; i < CheckLength; ++i)
        check += Letters[static_cast<unsigned char>(hash[qsizetype(i)]) % Letters.size()];
    return check;
}

} // namespace

std::string temporaryName()
{
    std::string random;
    for (std::size_t i = 0; i < RandomLength; ++i)
        random += Letters[QRandomGenerator::global()->bounded(quint32(Letters.size()))];
    return std::string(Prefix) + random + checkValue(random) + std::string(Suffix);
}

bool isTemporaryName(std::string_view name)
{
    if (name.size() != Prefix.size() + RandomLength + CheckLength + Suffix.size()
        || !name.starts_with(Prefix) || !name.ends_with(Suffix))
        return false;
    const std::string_view random = name.substr(Prefix.size(), RandomLength);
    if (!std::all_of(random.begin(), random.end(),
                     [](char c) { return Letters.find(c) != std::string_view::npos; }))
        return false;
    return name.substr(Prefix.size() + RandomLength, CheckLength) == checkValue(random);
}
