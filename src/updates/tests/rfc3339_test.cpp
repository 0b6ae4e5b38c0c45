/*
 * Table-driven check that validate_rfc3339_date_time accepts full RFC 3339 date-times and refuses
 * everything else, judged only by whether a value comes back.
 */
#include <gtest/gtest.h>

#include "updates/rfc3339.hpp"

namespace pnj::updates {
namespace {

struct DateCase {
    std::string text;
    bool valid;
};

// Quotes the text so the empty case and the trailing space stay visible in failure output.
void PrintTo(const DateCase& c, std::ostream* out) { *out << '"' << c.text << '"'; }

class PublicationDate : public ::testing::TestWithParam<DateCase> {};

TEST_P(PublicationDate, IsCheckedAsAnRfc3339DateTime) {
    const auto checked = validate_rfc3339_date_time(GetParam().text);
    // The error is streamed only for refused text, so a wrongly accepted date prints nothing
    // extra.
    EXPECT_EQ(checked.has_value(), GetParam().valid) << (checked ? "" : checked.error());
}

// Leap years follow the Gregorian rule: 2024 and 2000 (divisible by 400) have 29 February, while
// 2023 and 1900 (divisible by 100 but not 400) do not. Seconds may reach 60 but not 61, a fraction
// needs at least one digit, the offset needs its colon and hours below 24, and every field keeps
// its fixed width.
INSTANTIATE_TEST_SUITE_P(
    Rfc3339, PublicationDate,
    ::testing::Values(DateCase{"2024-05-01T12:30:00Z", true},            //
                      DateCase{"2024-05-01t12:30:00z", true},            // letters in either case
                      DateCase{"2024-05-01T12:30:00.123456789+02:00", true},
                      DateCase{"2024-05-01T23:59:60-07:30", true},       // leap second
                      DateCase{"2024-02-29T00:00:00Z", true},            // leap year
                      DateCase{"2000-02-29T00:00:00Z", true},            //
                      DateCase{"2023-02-29T00:00:00Z", false},           // not a leap year
                      DateCase{"1900-02-29T00:00:00Z", false},           // century rule
                      DateCase{"2024-04-31T00:00:00Z", false},           //
                      DateCase{"2024-13-01T00:00:00Z", false},           //
                      DateCase{"2024-00-10T00:00:00Z", false},           //
                      DateCase{"2024-05-01T24:00:00Z", false},           //
                      DateCase{"2024-05-01T12:60:00Z", false},           //
                      DateCase{"2024-05-01T12:30:61Z", false},           //
                      DateCase{"2024-05-01", false},                     // a date alone
                      DateCase{"2024-05-01T12:30:00", false},            // no offset
                      DateCase{"2024-05-01T12:30Z", false},              // no seconds
                      DateCase{"2024-05-01 12:30:00Z", false},           //
                      DateCase{"2024-05-01T12:30:00.Z", false},          //
                      DateCase{"2024-05-01T12:30:00+0200", false},       //
                      DateCase{"2024-05-01T12:30:00+24:00", false},      //
                      DateCase{"2024-5-01T12:30:00Z", false},            //
                      DateCase{"2024-05-01T12:30:00Z ", false},          // trailing text
                      DateCase{"yesterday", false},                      //
                      DateCase{"", false}));

}  // namespace
}  // namespace pnj::updates
