/*
 * Parses an optional sign and the digits after any leading spaces: " -7x" gives -7.
 */
#include "core/Units.h"

#include <QString>

long long leadingNumber(const QString &text)
{
    int i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == u'-' || text.at(i) == u'+')) {
        negative = text.at(i) == u'-';
        ++i;
    }
    long long value = 0;
    for (; i < text.size() && text.at(i).isDigit(); ++i) {
        value = value * 10 + text.at(i).digitValue();
        // Leaving here bounds the value, so a long run of digits can't overflow it.
        if (value > (1LL << 40))
            break;
    }
    return negative ? -value : value;
}
