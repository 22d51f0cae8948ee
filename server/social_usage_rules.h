// What a batch of usage counts may hold: event names of letters, digits and
// '_' (1..40 of them), and UTC days written YYYY-MM-DD that exist, within
// the last 30 days and not after tomorrow (a device's clock may run a day
// ahead). One bad event refuses the whole batch: a device that sends one
// is broken or hostile, and half a batch would leave it unsure what to send
// again.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "wire/social_messages.h"

namespace parvanta::server {

inline constexpr std::size_t kMaxUsageNameLength = 40;
inline constexpr int kUsageDaysKept = 30;

// The day `text` names, when it is a real date written YYYY-MM-DD.
std::optional<std::chrono::sys_days> usageDayOf(std::string_view text);
std::chrono::sys_days utcToday();

// Why the batch is refused, or nothing.
std::optional<std::string> usageBatchProblem(const wire::ReportUsage& batch, std::chrono::sys_days today);

}  // namespace parvanta::server
