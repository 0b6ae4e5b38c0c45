/*
 * Validates an RFC 3339 date-time with a small Cursor that reads fixed-width digit fields and
 * single characters from left to right. Each field is range-checked as soon as it is read, and the
 * first failure returns a message naming what was expected. Nothing is converted, and success
 * carries no value.
 */
#include "updates/rfc3339.hpp"

namespace pnj::updates {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

class Cursor {
public:
    explicit Cursor(std::string_view text) : text_(text) {}

    // Reads exactly `count` digits as a number; -1 when they are not there.
    int digits(std::size_t count) {
        // position_ never passes the text's size, so this subtraction cannot wrap; with too few
        // characters left, -1 is returned and the cursor does not move.
        if (text_.size() - position_ < count) {
            return -1;
        }
        int value = 0;
        for (std::size_t i = 0; i < count; ++i) {
            const char c = text_[position_ + i];
            if (!is_digit(c)) {
                return -1;
            }
            value = value * 10 + (c - '0');
        }
        position_ += count;
        return value;
    }

    // A lowercase letter also matches its uppercase form, so 't' accepts "T" or "t"; any other
    // character must match exactly. The cursor moves only on a match.
    bool accept(char lower_or_symbol) {
        if (at_end()) {
            return false;
        }
        const char c = text_[position_];
        const bool matches = c == lower_or_symbol ||
                             (lower_or_symbol >= 'a' && lower_or_symbol <= 'z' && c == lower_or_symbol - 'a' + 'A');
        if (matches) {
            ++position_;
        }
        return matches;
    }

    bool accept_digit_run() {
        const auto start = position_;
        while (!at_end() && is_digit(text_[position_])) {
            ++position_;
        }
        return position_ > start;
    }

    bool at_end() const { return position_ >= text_.size(); }

private:
    std::string_view text_;
    std::size_t position_ = 0;
};

bool is_leap_year(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int days_in_month(int year, int month) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // month is already checked to be 1 to 12 by the caller. For example, 2100 is divisible by 100
    // but not by 400, so its February has 28 days and 2100-02-29 is rejected.
    return month == 2 && is_leap_year(year) ? 29 : days[month - 1];
}

std::expected<void, std::string> fail(std::string_view reason) { return std::unexpected(std::string(reason)); }

}  // namespace

std::expected<void, std::string> validate_rfc3339_date_time(std::string_view text) {
    Cursor cursor(text);
    const int year = cursor.digits(4);
    if (year < 0 || !cursor.accept('-')) {
        return fail("expected a four-digit year and '-'");
    }
    const int month = cursor.digits(2);
    if (month < 1 || month > 12 || !cursor.accept('-')) {
        return fail("expected a month from 01 to 12 and '-'");
    }
    const int day = cursor.digits(2);
    if (day < 1 || day > days_in_month(year, month)) {
        return fail("the day does not exist in that month");
    }
    if (!cursor.accept('t')) {
        return fail("expected 'T' between the date and the time");
    }
    const int hour = cursor.digits(2);
    if (hour < 0 || hour > 23 || !cursor.accept(':')) {
        return fail("expected an hour from 00 to 23 and ':'");
    }
    const int minute = cursor.digits(2);
    if (minute < 0 || minute > 59 || !cursor.accept(':')) {
        return fail("expected a minute from 00 to 59 and ':'");
    }
    const int second = cursor.digits(2);
    if (second < 0 || second > 60) {  // 60 is a leap second
        return fail("expected a second from 00 to 60");
    }
    // The fraction is optional, but once '.' is seen it needs at least one digit, with no upper
    // limit: ".5" and ".123456" both pass.
    if (cursor.accept('.') && !cursor.accept_digit_run()) {
        return fail("expected digits after the decimal point");
    }
    // 'Z' or 'z' means UTC; otherwise a sign and hh:mm must follow, as in "+02:00".
    if (!cursor.accept('z')) {
        if (!cursor.accept('+') && !cursor.accept('-')) {
            return fail("expected a time zone offset: 'Z' or +hh:mm / -hh:mm");
        }
        const int offset_hour = cursor.digits(2);
        if (offset_hour < 0 || offset_hour > 23 || !cursor.accept(':')) {
            return fail("expected an offset hour from 00 to 23 and ':'");
        }
        const int offset_minute = cursor.digits(2);
        if (offset_minute < 0 || offset_minute > 59) {
            return fail("expected an offset minute from 00 to 59");
        }
    }
    // Anything left over, such as a trailing space, fails the whole text.
    if (!cursor.at_end()) {
        return fail("unexpected text after the time zone offset");
    }
    return {};
}

}  // namespace pnj::updates
