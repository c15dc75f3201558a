// The ranking page: server-made HTML with its style inline, no script and nothing fetched from
// elsewhere, so it shows the same on any browser and any phone. Names are the players' own
// text: every one is escaped.
#include "board/rankingPage.h"

#include "board/common.h"

namespace board {
namespace {

// The page's head, up to the Play link, with body left open: rankingPage starts every page with it
// and appends the list and the closing tags.
constexpr const char* pageHead = R"(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1, viewport-fit=cover">
<title>Zuvelo: the world board</title>
<link rel="icon" href="data:,">
<style>
  body { margin: 0 auto; max-width: 40em; font: 16px/1.4 sans-serif; color: #1e1b4b;
         background: #fff; padding: max(0.8em, env(safe-area-inset-top))
         max(0.8em, env(safe-area-inset-right)) max(0.8em, env(safe-area-inset-bottom))
         max(0.8em, env(safe-area-inset-left)); }
  h1 { font-size: 1.4em; margin: 0.2em 0 0.4em; }
  /* Every link a finger's size: 44 CSS pixels each way, with room between them. */
  a { display: inline-flex; align-items: center; justify-content: center; box-sizing: border-box;
      min-width: 44px; min-height: 44px; border-radius: 10px; font-weight: bold;
      text-decoration: none; }
  .play { margin-bottom: 0.8em; padding: 0 1.4em; background: #ff3b4e; color: #fff;
          border: 3px solid #1e1b4b; box-shadow: 0 3px 0 #1e1b4b; }
  td.watch a { padding: 0 0.6em; background: #1fb8d8; color: #1e1b4b;
               border: 2px solid #1e1b4b; }
  table { width: 100%; border-collapse: collapse; }
  th, td { padding: 0.35em 0.3em; border-bottom: 1px solid #ddd; text-align: left; }
  th { font-size: 0.85em; color: #555; }
  .rank, .score, .when, .watch { white-space: nowrap; width: 1%; }
  .score { text-align: right; } td.when { padding-left: 0.6em; }
  td.name { overflow-wrap: anywhere; word-break: break-word; }
  @media (max-width: 30em) {
    body { padding-left: max(0.5em, env(safe-area-inset-left));
           padding-right: max(0.5em, env(safe-area-inset-right)); }
    th, td { padding: 0.3em 0.15em; } td.watch a { padding: 0 0.4em; }
  }
  a:focus-visible { outline: 3px solid #f80; outline-offset: 2px; }
  .empty { color: #555; }
</style>
</head>
<body>
<h1>Zuvelo: the world board</h1>
<a class="play" href="/play/">Play</a>
)";

// "2026-12-16" of an ISO time.
std::string dateOf(std::int64_t ms) {
    // substr keeps the first ten characters, the date part of the ISO time. A shorter string comes
    // back whole rather than throwing, since the start is 0.
    return isoTime(ms).substr(0, 10);
}

// One row per entry, with cells in the order of the header row in rankingPage: rank, name, score,
// date, watch. Only the name is escaped; the other cells come from to_string or isoTime.
std::string entryRow(const boardEntry& e) {
    // The game's number goes into the watch link, so game 42 links to
    // /play/?replay=/api/games/42/recording.
    const std::string game = std::to_string(e.game);
    // The datetime attribute carries the full ISO time, while the visible text shows only its
    // date.
    return "<tr><td class=\"rank\">" + std::to_string(e.rank) + "</td><td class=\"name\">" +
           htmlEscaped(e.name) + "</td><td class=\"score\">" + std::to_string(e.score) +
           "</td><td class=\"when\"><time datetime=\"" + isoTime(e.whenMs) + "\">" +
           dateOf(e.whenMs) +
           "</time></td><td class=\"watch\"><a href=\"/play/?replay=/api/games/" + game +
           "/recording\">Watch</a></td></tr>\n";
}

}  // namespace

std::string htmlEscaped(std::string_view text) {
    std::string out;
    // The output is at least as long as the input, and each escaped character adds to it: "a<b" (3
    // characters) becomes "a&lt;b" (6).
    out.reserve(text.size());
    for (const char c : text) {
        // Each byte is handled on its own, so "&lt;" typed in a name becomes "&amp;lt;" and shows
        // literally. Bytes of 0x80 and up pass unchanged, keeping UTF-8 sequences whole.
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string rankingPage(const std::vector<boardEntry>& entries) {
    std::string page = pageHead;
    // With no entries, the page shows a single paragraph in place of a table with no rows.
    if (entries.empty()) {
        page += "<p class=\"empty\">No game is on the board yet: be the first.</p>\n";
    } else {
        page +=
            "<table>\n<thead><tr><th class=\"rank\">Rank</th><th>Name</th>"
            "<th class=\"score\">Score</th><th class=\"when\">Date</th>"
            "<th class=\"watch\"></th></tr></thead>\n<tbody>\n";
        // Rows follow the vector's order and are not sorted here. The rank cell shows e.rank, not
        // the row's position.
        for (const boardEntry& e : entries) {
            page += entryRow(e);
        }
        page += "</tbody>\n</table>\n";
    }
    // Both branches end here, closing the body and html that pageHead leaves open.
    return page + "</body>\n</html>\n";
}

}  // namespace board
