#!/usr/bin/env python3
"""Writes the seed corpus of the reply-decoder fuzz target with the table of the resources'
account settings. An independent writer of the coding, so the seeds also check the C++ side."""
import base64, gzip, json, os, sys, zlib

here = os.path.dirname(os.path.abspath(__file__))
root = os.path.abspath(os.path.join(here, "../../../.."))
table = json.load(open(os.path.join(root, "resources/settings/account.json"), encoding="utf-8"))["scrambleTable"]
codes = [ord(e.encode("utf-16-le")[:2].decode("utf-16-le", "surrogatepass")) for e in table]

def frame(b64):
    return "x" + "_".join(str(ord(c) + codes[i % 64]) for i, c in enumerate(b64)) + "y"

def reply(value, lines=False):
    text = json.dumps(value, ensure_ascii=False, separators=(",", ":")).encode()
    b64 = base64.b64encode(text).decode()
    if lines:
        b64 = "\r\n".join(b64[i:i + 64] for i in range(0, len(b64), 64))
    return frame(b64).encode()

seeds = {
    "login_ok": gzip.compress(reply({"z": 1, "x": "登录成功", "b": "player01", "tk": "token", "rz": 0})),
    "status_text": gzip.compress(reply({"z": "1", "b": "ok"})),
    "notice": gzip.compress(reply({"code": 1, "msg": "", "data": {"content": "维护公告 🎮", "status": 1, "id": 7}})),
    "bare_list": gzip.compress(reply([1, "two", {"three": 3}])),
    "long_reply": gzip.compress(reply({"data": ["行" * 20] * 20})),
    "zlib_wrapped": zlib.compress(reply({"z": 1})),
    "multi_line": gzip.compress(reply({"data": "x" * 200}, lines=True)),
    "empty": b"",
    "empty_frame": gzip.compress(b"xy"),
    "one_char": gzip.compress(b"x"),
    "not_gzip": b"plain text, not compressed",
    "truncated_gzip": gzip.compress(reply({"z": 1}))[:-6],
    "bad_number": gzip.compress(b"x12_abc_-5_99999999999y"),
    "not_json": gzip.compress(frame(base64.b64encode(b"{not json").decode()).encode()),
    "not_utf8": gzip.compress(frame(base64.b64encode(b"{\"z\":\"\xff\"}").decode()).encode()),
}
out = os.path.join(here, "corpus")
os.makedirs(out, exist_ok=True)
for name, data in seeds.items():
    with open(os.path.join(out, name), "wb") as f:
        f.write(data)
print(f"{len(seeds)} seeds in {out}", file=sys.stderr)
