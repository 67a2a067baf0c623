#include "core/platform/systemerror.h"

#include <array>

namespace {

// The system's number and text under a kind the tool knows more precisely.
class KnownKind final : public std::error_category
{
public:
    explicit constexpr KnownKind(SystemErrorKind kind)
        : m_kind(kind)
    {
    }

    SystemErrorKind kind() const { return m_kind; }

    const char *name() const noexcept override { return "system, of a known kind"; }
    std::string message(int code) const override { return std::system_category().message(code); }
    std::error_condition default_error_condition(int code) const noexcept override
    {
        return std::system_category().default_error_condition(code);
    }

private:
    const SystemErrorKind m_kind;
};

const KnownKind &categoryOf(SystemErrorKind kind)
{
    static const std::array<KnownKind, 10> categories = {
            KnownKind(SystemErrorKind::Other),
            KnownKind(SystemErrorKind::NotFound),
            KnownKind(SystemErrorKind::NotAFolder),
            KnownKind(SystemErrorKind::IsAFolder),
            KnownKind(SystemErrorKind::InUse),
            KnownKind(SystemErrorKind::NoPermission),
            KnownKind(SystemErrorKind::ReadOnlyFile),
            KnownKind(SystemErrorKind::ReadOnlyFileSystem),
            KnownKind(SystemErrorKind::DiskFull),
            KnownKind(SystemErrorKind::QuotaExceeded),
    };
    return categories[std::size_t(kind)];
}

} // namespace

SystemErrorKind systemErrorKind(const std::error_code &error)
{
    if (const auto *known = dynamic_cast<const KnownKind *>(&error.category()))
        return known->kind();
    if (error.category() == std::system_category())
        return kindOfNumber(error.value());
    return SystemErrorKind::Other;
}

std::error_code withKind(const std::error_code &error, SystemErrorKind kind)
{
    return {error.value(), categoryOf(kind)};
}
