#!/usr/bin/env python3
"""Cuts the quick-chat phrases' fonts for the page: for each Indian script of
the phrase packs, the glyphs of Noto Sans <Script> Regular that the phrases
use (with everything shaping needs to join them), as WOFF2 in web/art/fonts.
The page draws a phrase with the device's own font for its script when it
has one and with these otherwise (css/chat.css), so every phrase reads in
its script on any device.

Run again whenever a phrase changes:
    python3 web/tools/make-chat-fonts.py <folder of NotoSans*-Regular.ttf>
Debian: fonts-noto-core has the fonts (/usr/share/fonts/truetype/noto),
python3-fonttools and python3-brotli the subsetter and WOFF2.
"""
import pathlib
import sys
import unicodedata

from fontTools import subset

ROOT = pathlib.Path(__file__).resolve().parents[2]
# The phrase tables and the Malayalam phrases as drawn.
SOURCES = [ROOT / "src/player/static_strings.cpp", ROOT / "src/player/chat_packs.cpp"]
SCRIPTS = {  # file name: (Noto family, first and last code point of the block)
    "devanagari": ("NotoSansDevanagari", 0x0900, 0x097F),
    "bengali": ("NotoSansBengali", 0x0980, 0x09FF),
    "gujarati": ("NotoSansGujarati", 0x0A80, 0x0AFF),
    "tamil": ("NotoSansTamil", 0x0B80, 0x0BFF),
    "telugu": ("NotoSansTelugu", 0x0C00, 0x0C7F),
    "malayalam": ("NotoSansMalayalam", 0x0D00, 0x0D7F),
}
# Joiners and the danda, which the scripts share.
SHARED = "\u200c\u200d\u25cc"


def main(fonts: pathlib.Path) -> None:
    text = "".join(path.read_text(encoding="utf-8") for path in SOURCES)
    # A two-part vowel sign (Tamil \u0bca, Bengali \u09cb, Malayalam \u0d4a)
    # is drawn from its parts: the shaper decomposes it first.
    text += unicodedata.normalize("NFD", text)
    out = ROOT / "web/art/fonts"
    out.mkdir(parents=True, exist_ok=True)
    for name, (family, first, last) in SCRIPTS.items():
        used = sorted({c for c in text if first <= ord(c) <= last})
        options = subset.Options()
        options.flavor = "woff2"
        options.layout_features = ["*"]
        options.name_IDs = ["*"]
        options.notdef_outline = True
        font = subset.load_font(str(fonts / f"{family}-Regular.ttf"), options)
        subsetter = subset.Subsetter(options)
        subsetter.populate(text="".join(used) + SHARED + " !")
        subsetter.subset(font)
        target = out / f"{name}.woff2"
        subset.save_font(font, str(target), options)
        print(f"{target.relative_to(ROOT)}: {len(used)} letters, {target.stat().st_size} bytes")


if __name__ == "__main__":
    main(pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "/usr/share/fonts/truetype/noto"))
