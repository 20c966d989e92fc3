#!/usr/bin/env bash
# Writes the PDF fixtures of the reader's tests with qpdf (Debian package qpdf), and next
# to each the file key and the cross-reference that qpdf reports for it.
# Run from this folder: ./make-fixtures.sh
set -euo pipefail

python3 - <<'PY'
# A small document with strings in the catalog, the Info dictionary, a page, an array and
# a content stream, written without compression.
content = b"BT /F1 12 Tf 72 712 Td (Hello, world) Tj ET\n"
objects = [
    b"<< /Type /Catalog /Pages 2 0 R /Lang (en-GB) >>",
    b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
    b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
    b"/Resources << /Font << /F1 5 0 R >> >> /Names [(one) (two) <414243>] >>",
    b"<< /Length %d >>\nstream\n" % len(content) + content + b"endstream",
    b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    b"<< /Title (Plain title) /Producer (fixture script) >>",
]
out = b"%PDF-1.4\n%\xe2\xe3\xcf\xd3\n"
offsets = []
for i, o in enumerate(objects):
    offsets.append(len(out))
    out += b"%d 0 obj\n" % (i + 1) + o + b"\nendobj\n"
xref = len(out)
out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
for o in offsets:
    out += b"%010d 00000 n \n" % o
out += b"trailer\n<< /Size %d /Root 1 0 R /Info 6 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
open("plain-source.pdf", "wb").write(out)
PY

common=(--allow-weak-crypto --static-id --object-streams=disable --compress-streams=n --decode-level=none)
qpdf "${common[@]}" plain-source.pdf plain.pdf
qpdf "${common[@]}" --encrypt "" owner 40 -- plain-source.pdf rc4-40.pdf
qpdf "${common[@]}" --encrypt "" owner 128 --use-aes=n -- plain-source.pdf rc4-128.pdf
qpdf "${common[@]}" --encrypt "" owner 128 --use-aes=n --force-V4 -- plain-source.pdf rc4-v4.pdf
qpdf "${common[@]}" --static-aes-iv --encrypt "" owner 128 --use-aes=y -- plain-source.pdf aes-128.pdf
qpdf "${common[@]}" --encrypt user owner 128 --use-aes=n -- plain-source.pdf user-password.pdf
qpdf "${common[@]}" --static-aes-iv --encrypt "" owner 256 -- plain-source.pdf aes-256.pdf
# Object streams and cross-reference streams, compressed with Flate and the PNG predictor.
qpdf --static-id --object-streams=generate plain-source.pdf objstm.pdf
qpdf --allow-weak-crypto --static-id --static-aes-iv --object-streams=generate \
    --encrypt "" owner 128 --use-aes=y -- plain-source.pdf objstm-aes.pdf
rm plain-source.pdf

for f in plain rc4-40 rc4-128 rc4-v4 aes-128 user-password aes-256 objstm objstm-aes; do
    password=""
    [ "$f" = user-password ] && password=user
    qpdf --password="$password" --show-xref "$f.pdf" > "$f.xref.txt"
    qpdf --password="$password" --show-encryption-key --show-encryption "$f.pdf" \
        | sed -n 's/^Encryption key = //p' > "$f.key.txt"
done

# The stream data of every stream object, decoded and as stored, as qpdf gives it.
for f in objstm objstm-aes; do
    for n in $(sed -n 's|^\([0-9]*\)/0: uncompressed.*|\1|p' "$f.xref.txt"); do
        if qpdf --show-object="$n" --filtered-stream-data "$f.pdf" > "$f.$n.filtered" 2>/dev/null; then
            qpdf --show-object="$n" --raw-stream-data "$f.pdf" > "$f.$n.raw"
        else
            rm -f "$f.$n.filtered"
        fi
    done
done

# Streams under filter arrays and parameters (ASCIIHex, ASCII85, RunLength, LZW, Flate
# with PNG and TIFF predictors), laid out again by qpdf with the filters kept.
python3 - <<'PY'
import base64, zlib
text = b"".join(b"BT /F1 12 Tf 72 %d Td (Line %d of the filter fixture) Tj ET\n" % (700 - 12 * i, i) for i in range(40))
def rl(data):
    out = b""
    i = 0
    while i < len(data):
        j = i
        while j < len(data) and j - i < 128 and data[j] == data[i]:
            j += 1
        if j - i >= 3:
            out += bytes([257 - (j - i), data[i]])
            i = j
        else:
            k = min(len(data), i + 128)
            out += bytes([k - i - 1]) + data[i:k]
            i = k
    return out + b"\x80"
def lzw_literals(data):
    # Literal codes only, a clear code every 200 codes: the codes stay 9 bits wide.
    codes = [256]
    for n, c in enumerate(data):
        if n and n % 200 == 0:
            codes.append(256)
        codes.append(c)
    codes.append(257)
    acc, bits, out = 0, 0, bytearray()
    for c in codes:
        acc = (acc << 9) | c
        bits += 9
        while bits >= 8:
            bits -= 8
            out.append((acc >> bits) & 0xFF)
    if bits:
        out.append((acc << (8 - bits)) & 0xFF)
    return bytes(out)
def png_up(data, columns):
    rows = [data[i:i + columns] for i in range(0, len(data), columns)]
    out, prev = b"", bytes(columns)
    for r in rows:
        out += b"\x02" + bytes((r[i] - (prev[i] if i < len(prev) else 0)) & 0xFF for i in range(len(r)))
        prev = r
    return out
def tiff(data, colors, columns):
    row = colors * columns
    out = bytearray(data)
    for start in range(0, len(data), row):
        for i in range(start + len(data[start:start + row]) - 1, start + colors - 1, -1):
            out[i] = (data[i] - data[i - colors]) & 0xFF
    return bytes(out)
pixels = bytes((x * 7 + y * 3) & 0xFF for y in range(30) for x in range(12))
streams = [
    (b"/Filter [/AHx /Fl]", zlib.compress(text).hex().encode() + b">"),
    (b"/Filter /A85", base64.a85encode(text) + b"~>"),
    (b"/Filter /RunLengthDecode", rl(b"a" * 300 + text + b"\0" * 200)),
    (b"/Filter [/FlateDecode] /DecodeParms [<< /Predictor 12 /Columns 12 >>]", zlib.compress(png_up(pixels, 12))),
    (b"/Filter /FlateDecode /DecodeParms << /Predictor 2 /Colors 3 /Columns 4 >>", zlib.compress(tiff(pixels, 3, 4))),
    (b"/Filter /LZWDecode", lzw_literals(text)),
    (b"/Filter [/ASCII85Decode /LZW] /DecodeParms [null << /EarlyChange 0 >>]", base64.a85encode(lzw_literals(text)) + b"~>"),
]
contents = " ".join("%d 0 R" % (4 + i) for i in range(len(streams)))
objects = [
    b"<< /Type /Catalog /Pages 2 0 R >>",
    b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
    b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents [" + contents.encode() + b"] >>",
] + [b"<< " + d + b" /Length %d >>\nstream\n" % len(s) + s + b"\nendstream" for d, s in streams]
out = b"%PDF-1.4\n"
offsets = []
for i, o in enumerate(objects):
    offsets.append(len(out))
    out += b"%d 0 obj\n" % (i + 1) + o + b"\nendobj\n"
xref = len(out)
out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
for o in offsets:
    out += b"%010d 00000 n \n" % o
out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
open("filters-source.pdf", "wb").write(out)
PY
qpdf --static-id --object-streams=disable --compress-streams=n --decode-level=none filters-source.pdf filters.pdf
rm filters-source.pdf
qpdf --show-xref filters.pdf > filters.xref.txt
for n in $(sed -n 's|^\([0-9]*\)/0: uncompressed.*|\1|p' filters.xref.txt); do
    qpdf --show-object="$n" filters.pdf | grep -q /Length || continue
    if qpdf --show-object="$n" --filtered-stream-data filters.pdf > "filters.$n.filtered" 2>/dev/null; then
        qpdf --show-object="$n" --raw-stream-data filters.pdf > "filters.$n.raw"
    else
        rm -f "filters.$n.filtered"
    fi
done

# Separation and DeviceN spaces with tint transforms of types 0, 2, 3 and 4, in the QDF
# layout qpdf writes.
python3 - <<'PY'
sampled = bytes([255, 128, 128, 153, 148, 188])
calc2 = b"{ 1 index 0.6 mul 1 index add 2 index 0 5 -1 roll pop }"
calc4 = b"{ pop pop pop 1 exch sub dup dup }"
objects = [
    b"<< /Type /Catalog /Pages 2 0 R >>",
    b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
    b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R /Resources << /ColorSpace << "
    b"/CS0 [/Separation /PANTONE#20Red /DeviceCMYK << /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [0 0.9 0.8 0] /N 1 >>] "
    b"/CS1 [/Separation /Gold [/Lab << /WhitePoint [0.9642 1 0.8249] /Range [-128 127 -128 127] >>] 5 0 R] "
    b"/CS2 [/Separation /Green /DeviceRGB << /FunctionType 3 /Domain [0 1] /Bounds [0.5] /Encode [0 1 0 1] /Functions ["
    b"<< /FunctionType 2 /Domain [0 1] /C0 [1 1 1] /C1 [0.5 1 0.5] /N 1 >> "
    b"<< /FunctionType 2 /Domain [0 1] /C0 [0.5 1 0.5] /C1 [0 0.5 0] /N 1 >>] >>] "
    b"/CS3 [/DeviceN [/Orange /Violet] /DeviceCMYK 6 0 R] "
    b"/CS4 [/DeviceN [/A /B /C /D] /DeviceRGB 7 0 R] >> >> >>",
    b"<< /Length 31 >>\nstream\n/CS0 cs 1 scn 0 0 200 200 re f\nendstream",
    b"<< /FunctionType 0 /Domain [0 1] /Range [0 100 -128 127 -128 127] /Decode [0 100 -128 127 -128 127] "
    b"/Size [2] /BitsPerSample 8 /Length %d >>\nstream\n" % len(sampled) + sampled + b"\nendstream",
    b"<< /FunctionType 4 /Domain [0 1 0 1] /Range [0 1 0 1 0 1 0 1] /Length %d >>\nstream\n" % len(calc2) + calc2 + b"\nendstream",
    b"<< /FunctionType 4 /Domain [0 1 0 1 0 1 0 1] /Range [0 1 0 1 0 1] /Length %d >>\nstream\n" % len(calc4) + calc4 + b"\nendstream",
]
out = b"%PDF-1.6\n"
offsets = []
for i, o in enumerate(objects):
    offsets.append(len(out))
    out += b"%d 0 obj\n" % (i + 1) + o + b"\nendobj\n"
xref = len(out)
out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
for o in offsets:
    out += b"%010d 00000 n \n" % o
out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
open("tints-source.pdf", "wb").write(out)
PY
qpdf --qdf --static-id --object-streams=disable tints-source.pdf tints.pdf
rm tints-source.pdf
# The tint fixture encrypted with AES-128 and an empty user password.
qpdf --allow-weak-crypto --static-id --static-aes-iv --object-streams=disable --compress-streams=n --decode-level=none \
    --encrypt "" owner 128 --use-aes=y -- tints.pdf tints-aes.pdf
