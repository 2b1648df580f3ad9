// Volume bytes through the catalogue search, against a plain reference search
// written straight from the definition of a hit (search_engine.h): any input
// on which the two disagree is a finding.
//
// Input: one byte for the batch size, up to 8 bytes of search text (UTF-8 up
// to the first line feed), then the volume's bytes.

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "browser/search_engine.h"
#include "support/reference_search.h"

namespace {

using kob::browser::HitSpan;
using kob::browser::SearchText;
using kob::browser::VolumeEncoding;
using kob::browser::VolumeScan;

using kob::testing::isStrictUtf8;
using kob::testing::referenceHits;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    const int batch = 1 + data[0] % 7;
    const QByteArrayView rest(data + 1, static_cast<qsizetype>(size - 1));
    qsizetype textEnd = rest.indexOf('\n');
    if (textEnd < 0 || textEnd > 8) {
        textEnd = std::min<qsizetype>(rest.size(), 8);
    }
    const QString text = QString::fromUtf8(rest.first(textEnd));
    const QByteArrayView volume = rest.sliced(std::min(rest.size(), textEnd + 1));

    VolumeScan scan(volume);
    const SearchText search(text);
    std::vector<HitSpan> spans;
    QStringList found;
    for (;;) {
        spans.clear();
        const int got = scan.next(search, batch, spans);
        for (const HitSpan& span : spans) {
            found << scan.hitText(span);
        }
        if (got < batch) {
            break;
        }
    }
    const bool utf8 = scan.encoding() == VolumeEncoding::Utf8;
    if (utf8 != isStrictUtf8(volume)) {
        std::fprintf(stderr, "encoding differs from the reference\n");
        std::abort();
    }
    const QStringList expected = referenceHits(volume, text);
    if (found != expected) {
        std::fprintf(stderr, "the search found %lld hits, the reference %lld\n",
                     static_cast<long long>(found.size()), static_cast<long long>(expected.size()));
        std::abort();
    }
    return 0;
}
