#!/usr/bin/env bash
# Writes a small seed corpus for the package fuzzers: a few packages built by
# `saverkit pack` from manifests that touch every section, a settings file and
# a compressed block as the extraction fuzzer reads it; and for the feed
# fuzzers a small RSS, Atom, RDF and update feed, each also nested 60 000
# levels deep. Seeds that only one fuzzer should see (large ones would raise
# every fuzzer's input length) go to OWN_DIR/<fuzzer>/.
# usage: make_seeds.sh SAVERKIT OUT_DIR [OWN_DIR]
set -euo pipefail
saverkit=$1
out=$2
own=${3:-$out/own}
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A 1 x 1 24-bit bitmap: pack takes only a readable BMP as the preview.
printf 'BM\x3a\x00\x00\x00\x00\x00\x00\x00\x36\x00\x00\x00\x28\x00\x00\x00\x01\x00\x00\x00\x01\x00\x00\x00\x01\x00\x18\x00\x00\x00\x00\x00\x04\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\xff\x00' > "$work/p.bmp"
printf 'picture bytes picture bytes picture bytes' > "$work/a.jpg"
printf 'RIFF-sound' > "$work/s.wav"
printf 'logo' > "$work/l.png"
: > "$work/runtime"
cat > "$work/full.json" <<'JSON'
{"header": {"DefaultSeconds": 5, "AllowStandAlone": true, "RssFontName": "Verdana"},
 "texts": {"0": "Seed", "15": "Screen Saver\r\nClose=Zu\r\nA#13B=C", "17": [1, 2, 120], "19": "http://127.0.0.1/feed"},
 "items": [{"file": "a.jpg", "compress": true, "Caption": "one"}, {"file": "a.jpg", "compress": false}],
 "masks": [{"file": "l.png", "compress": true, "Format": 1}],
 "enterSounds": [{"file": "s.wav", "compress": false}],
 "music": [{"file": "s.wav", "compress": true}, {"file": "s.wav"}],
 "resources": {"o:clock:pos": {"int32": 3}, "o:clock:face": {"file": "l.png"}, "t": {"text": "x"}},
 "preview": "p.bmp", "banner": "p.bmp", "exitBanner": "l.png", "logo": "l.png", "backImage": "a.jpg"}
JSON
cat > "$work/empty.json" <<'JSON'
{}
JSON
"$saverkit" pack "$work/full.json" --runtime "$work/runtime" -o "$out/full.scr"
"$saverkit" pack "$work/empty.json" --runtime "$work/runtime" -o "$out/empty.scr"
# The settings file: a saver's key with values of both kinds and one update entry.
printf '[Software]\nSeed=str:x\n[Seed]\nSeconds=int:5\nStretch=int:1\nFontName=str:Verdana\n[Seed%%5CUpdates]\nurl0=str:http://127.0.0.1/a.jpg\nactive0=int:1\n' >"$out/settings.ini"
# Extraction: stored size 41, packed size 25, compressed, at 0, then the zlib stream.
printf '\x29\x00\x00\x00\x19\x00\x00\x00\x01\x00\x78\x9c\x2b\xc8\x4c\x2e\x29\x2d\x4a\x55\x48\xaa\x2c\x49\x2d\x56\x28\xc0\xcd\x03\x00\x51\x6a\x10\x0a' >"$out/block.z"

# The feeds, seen only by the feed fuzzers. Each deep one nests 60 000 <b> elements where a reader once
# recursed per level: a title, a summary, a description, a caption.
news=$own/news_feed_fuzzer updates=$own/update_feed_fuzzer
mkdir -p "$news" "$updates"
cat >"$news/feed.rss" <<'XML'
<?xml version="1.0"?><rss version="2.0"><channel><title>C</title><item><title>A &amp; B</title><link>http://h/1</link><description>&lt;b&gt;one&lt;/b&gt;</description><pubDate>Tue, 10 Jun 2003 04:00:00 GMT</pubDate></item><item><title>Two</title></item></channel></rss>
XML
cat >"$news/feed.atom" <<'XML'
<?xml version="1.0"?><feed xmlns="http://www.w3.org/2005/Atom"><title>F</title><entry><title type="html">E0</title><link rel="alternate" href="http://e/0"/><summary>s0</summary><updated>2021-05-06T07:08:09+02:00</updated></entry></feed>
XML
cat >"$news/feed.rdf" <<'XML'
<?xml version="1.0"?><rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#" xmlns="http://purl.org/rss/1.0/" xmlns:dc="http://purl.org/dc/elements/1.1/"><channel><title>C</title></channel><item><title>R0</title><link>http://r/0</link><description>d0</description><dc:date>2020-01-02T03:04:05Z</dc:date></item></rdf:RDF>
XML
cat >"$updates/update.xml" <<'XML'
<?xml version="1.0"?><items><item><command>add</command><url>http://127.0.0.1/a.jpg</url><caption labelposition="bottom-right" fontcolor="#FFFF00" bold="no">Label</caption><imagesize position="random">fit</imagesize></item><item><command>delete</command><url>http://127.0.0.1/b.jpg</url></item></items><!-- end -->
XML
deep() {  # deep HEAD TAIL: HEAD, 60 000 nested <b> around x, TAIL
  printf '%s' "$1"
  head -c 60000 /dev/zero | tr '\0' 'o' | sed 's/o/<b>/g'
  printf 'x'
  head -c 60000 /dev/zero | tr '\0' 'o' | sed 's/o/<\/b>/g'
  printf '%s' "$2"
}
deep '<rss><channel><item><title>' '</title></item></channel></rss>' >"$news/deep.rss"
deep '<feed xmlns="http://www.w3.org/2005/Atom"><entry><summary>' '</summary></entry></feed>' >"$news/deep.atom"
deep '<rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#"><item><description>' \
  '</description></item></rdf:RDF>' >"$news/deep.rdf"
deep '<items><item><url>http://127.0.0.1/a.jpg</url><caption>' '</caption></item></items>' >"$updates/deep-update.xml"

# GIF playback, seen only by its fuzzer: a small looping animation of three
# one-pixel frames on a 4 x 4 screen, and the same frames on a 65535 x 680
# screen (a file of a hundred bytes that asks for a huge canvas).
gif_frames() {
  local x
  for x in 0 1 2; do
    # graphic control (delay 10 cs), image descriptor 1 x 1 at (x, x), LZW data of one pixel
    printf '\x21\xf9\x04\x00\x0a\x00\x00\x00'
    printf "\\x2c\\x0$x\\x00\\x0$x\\x00\\x01\\x00\\x01\\x00\\x00"
    printf '\x02\x02\x44\x01\x00'
  done
}
gif_seed() {  # width and height as little-endian escapes
  printf "GIF89a$1$2\\x80\\x00\\x00"
  printf '\x00\x00\x00\xff\xff\xff'
  printf '\x21\xff\x0bNETSCAPE2.0\x03\x01\x00\x00\x00'
  gif_frames
  printf '\x3b'
}
gifs=$own/gif_animation_fuzzer
mkdir -p "$gifs"
gif_seed '\x04\x00' '\x04\x00' >"$gifs/small-animation.gif"
gif_seed '\xff\xff' '\xa8\x02' >"$gifs/wide-canvas.gif"
# Animated WebPs play through the same animation: three changing frames,
# looping and played once.
if command -v ffmpeg >/dev/null; then
  for loop in 0 1; do
    ffmpeg -loglevel error -y -f lavfi -i testsrc=s=8x6:r=10 -frames:v 3 -c:v libwebp_anim -loop "$loop" \
      "$gifs/animation-loop$loop.webp"
  done
fi

# HEIC, AVIF and JPEG XL pictures from the formats' own encoders: small, with
# alpha, at 10 bits, turned; each set in its reader's own folder.
python3 - "$work/library.png" "$work/library_alpha.png" <<'PY'
import struct, sys, zlib
def png(path, w, h, alpha):
    rows = bytearray()
    for y in range(h):
        rows.append(0)
        for x in range(w):
            rows += bytes((x * 40 % 256, y * 50 % 256, 128) + ((x * 30 % 256,) if alpha else ()))
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)
    ihdr = struct.pack(">IIBBBBB", w, h, 8, 6 if alpha else 2, 0, 0, 0)
    open(path, "wb").write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(bytes(rows))) + chunk(b"IEND", b""))
png(sys.argv[1], 7, 5, False)
png(sys.argv[2], 8, 6, True)
PY
library_seeds() {  # library_seeds FUZZER SUFFIX ENCODE...: ENCODE is called as "$@" IN OUT
  local dir=$own/$1 suffix=$2 input
  shift 2
  mkdir -p "$dir"
  for input in library library_alpha; do
    "$@" "$work/$input.png" "$dir/$input.$suffix" >/dev/null 2>&1 || true
  done
}
heif_enc() { local in=$1 out=$2; shift 2; heif-enc -q 50 "$@" -o "$out" "$in"; }
if command -v heif-enc >/dev/null; then
  library_seeds heif_decoder_fuzzer heic heif_enc
  heif_enc "$work/library.png" "$own/heif_decoder_fuzzer/thumbnail.heic" -t 4 >/dev/null 2>&1 || true
fi
if command -v avifenc >/dev/null; then
  library_seeds avif_decoder_fuzzer avif avifenc -s 10
  avifenc -s 10 --irot 1 --imir 1 -d 10 "$work/library.png" "$own/avif_decoder_fuzzer/turned.avif" >/dev/null 2>&1 || true
  cp "$own/avif_decoder_fuzzer/turned.avif" "$own/heif_decoder_fuzzer/" 2>/dev/null || true
  # An AVIF sequence of three frames at different durations: GIF playback
  # reads it through libavif, the AVIF reader decodes its first frame.
  avifenc -s 10 --fps 10 --duration 1 "$work/library.png" --duration 2 "$work/library.png" --duration 3 \
    "$work/library.png" "$gifs/sequence.avif" >/dev/null 2>&1 &&
    cp "$gifs/sequence.avif" "$own/avif_decoder_fuzzer/" || true
fi
if command -v cjxl >/dev/null; then library_seeds jpeg_xl_decoder_fuzzer jxl cjxl -e 1; fi
