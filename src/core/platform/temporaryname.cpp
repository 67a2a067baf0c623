#include "temporaryname.h"

#include <algorithm>
#include <random>

namespace {

constexpr std::string_view Prefix = ".veltrane-";
constexpr std::string_view Suffix = ".tmp";
constexpr std::string_view Letters = "abcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::size_t RandomLength = 6;

} // namespace

std::string temporaryName()
{
    static std::mt19937 random{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, Letters.size() - 1);
    std::string name(Prefix);
    for (std::size_t i = 0; i < RandomLength; ++i)
        name += Letters[pick(random)];
    return name += Suffix;
}

bool isTemporaryName(std::string_view name)
{
    if (name.size() != Prefix.size() + RandomLength + Suffix.size() || !name.starts_with(Prefix)
        || !name.ends_with(Suffix))
        return false;
    const std::string_view random = name.substr(Prefix.size(), RandomLength);
    return std::all_of(random.begin(), random.end(),
                       [](char c) { return Letters.find(c) != std::string_view::npos; });
}
