/*
 * The process-wide Clock reads the local wall time and the millisecond tick count since boot, and
 * it sleeps, each by a direct Win32 call; SystemClock hands out one static instance.
 */
#include "platform/Clock.h"

#include "Win32.h"

namespace platform {

namespace {

class RelogioDoSistema final : public Clock {
public:
    TDateTime Agora() override {
        SYSTEMTIME local{};
        ::GetLocalTime(&local);
        auto data = EncodeDateTime(local.wYear, local.wMonth, local.wDay, local.wHour, local.wMinute,
                                   local.wSecond, local.wMilliseconds);
        // A date that EncodeDateTime rejects becomes a default TDateTime rather than an error.
        return data.value_or(TDateTime{});
    }

    // GetTickCount64 does not wrap after 49 days, as the 32-bit counter does.
    std::uint64_t Ticks() override { return ::GetTickCount64(); }

    void Dormir(std::uint32_t milissegundos) override { ::Sleep(milissegundos); }
};

} // namespace

Clock& SystemClock() {
    static RelogioDoSistema relogio;
    return relogio;
}

} // namespace platform
