#!/usr/bin/env python3
"""Encrypts an OpenDocument presentation with a password, the way ODF 1.2
packages are encrypted (AES-256-CBC, PBKDF2 over the SHA-256 of the password),
so that the import can be tried on a password-protected deck.

    tests/media/tools/make_protected_deck.py plain.odp protected.odp [password]

plain.odp comes from LibreOffice, for example:
    soffice --headless --convert-to odp deck.fodp
Needs the openssl command for the cipher.
"""
import base64
import hashlib
import os
import subprocess
import sys
import zipfile
import zlib

KEEP_PLAIN = {"mimetype", "META-INF/manifest.xml"}


def encrypt(data, password):
    deflater = zlib.compressobj(9, zlib.DEFLATED, -15)
    compressed = deflater.compress(data) + deflater.flush()
    salt, iv = os.urandom(16), os.urandom(16)
    start_key = hashlib.sha256(password.encode()).digest()
    key = hashlib.pbkdf2_hmac("sha1", start_key, salt, 100000, 32)
    cipher = subprocess.run(["openssl", "enc", "-aes-256-cbc", "-K", key.hex(), "-iv", iv.hex()],
                            input=compressed, capture_output=True, check=True).stdout
    checksum = hashlib.sha256(compressed[:1024]).digest()
    b64 = lambda b: base64.b64encode(b).decode()
    return cipher, (
        '<manifest:encryption-data manifest:checksum-type="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0#sha256-1k" '
        f'manifest:checksum="{b64(checksum)}">'
        '<manifest:algorithm manifest:algorithm-name="http://www.w3.org/2001/04/xmlenc#aes256-cbc" '
        f'manifest:initialisation-vector="{b64(iv)}"/>'
        '<manifest:start-key-generation manifest:start-key-generation-name="http://www.w3.org/2000/09/xmldsig#sha256" '
        'manifest:key-size="32"/>'
        '<manifest:key-derivation manifest:key-derivation-name="PBKDF2" manifest:key-size="32" '
        f'manifest:iteration-count="100000" manifest:salt="{b64(salt)}"/>'
        '</manifest:encryption-data>')


def main():
    src, dst = sys.argv[1], sys.argv[2]
    password = sys.argv[3] if len(sys.argv) > 3 else "secret"
    with zipfile.ZipFile(src) as z:
        names = [n for n in z.namelist() if not n.startswith("Thumbnails/")]
        files = {n: z.read(n) for n in names}
    entries = ['<manifest:file-entry manifest:full-path="/" manifest:version="1.3" '
               'manifest:media-type="application/vnd.oasis.opendocument.presentation"/>']
    out = {}
    for name, data in files.items():
        if name in KEEP_PLAIN or name.endswith("/"):
            continue
        cipher, info = encrypt(data, password)
        out[name] = cipher
        entries.append(f'<manifest:file-entry manifest:full-path="{name}" manifest:media-type="text/xml" '
                       f'manifest:size="{len(data)}">{info}</manifest:file-entry>')
    manifest = ('<?xml version="1.0" encoding="UTF-8"?>\n<manifest:manifest '
                'xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0" manifest:version="1.3">'
                + "".join(entries) + "</manifest:manifest>")
    with zipfile.ZipFile(dst, "w") as z:
        z.writestr(zipfile.ZipInfo("mimetype"), files["mimetype"], compress_type=zipfile.ZIP_STORED)
        for name, cipher in out.items():
            z.writestr(zipfile.ZipInfo(name), cipher, compress_type=zipfile.ZIP_STORED)
        z.writestr("META-INF/manifest.xml", manifest, compress_type=zipfile.ZIP_DEFLATED)


if __name__ == "__main__":
    main()
