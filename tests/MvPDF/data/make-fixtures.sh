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
