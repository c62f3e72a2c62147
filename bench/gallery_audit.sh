#!/usr/bin/env bash
# Audits gallery pages the way a visitor's browser loads them: each DIR is
# served on 127.0.0.1, Lighthouse 12.8.2 (npm, installed into build/lighthouse
# when missing) runs three times with Debian's chromium on a phone's profile,
# and the median of each figure is printed, with the bytes the first screen
# loads (a phone's viewport, measured by bench/first_screen_bytes.py).
# The server is Debian's nginx with its own defaults (HTTP/1.1 connections
# kept open, pages sent compressed), as a static host serves; AUDIT_SERVER=python
# takes python's http.server instead, which closes every connection (HTTP/1.0)
# and compresses nothing.
#   [AUDIT_SERVER=nginx|python] bench/gallery_audit.sh DIR...
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
tools=${LIGHTHOUSE_DIR:-$root/build/lighthouse}
need=()
command -v chromium >/dev/null || need+=(chromium chromium-driver)
[ -x /usr/bin/chromedriver ] || need+=(chromium-driver)
/usr/bin/python3 -c 'import selenium' 2>/dev/null || need+=(python3-selenium)
command -v npm >/dev/null || need+=(npm)
server_kind=${AUDIT_SERVER:-nginx}
[ "$server_kind" = nginx ] && ! command -v nginx >/dev/null && [ ! -x /usr/sbin/nginx ] && need+=(nginx-light)
if [ ${#need[@]} -gt 0 ]; then
  sudo_cmd=(); [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${need[@]}" >&2
fi
if [ ! -x "$tools/node_modules/.bin/lighthouse" ]; then
  mkdir -p "$tools"
  (cd "$tools" && npm init -y >/dev/null && npm install --no-audit --no-fund lighthouse@12.8.2 >&2)
fi

# serve DIR PORT: in the background, its process id in $server.
serve() {
  if [ "$server_kind" = python ]; then
    /usr/bin/python3 -m http.server "$2" --bind 127.0.0.1 --directory "$1" >/dev/null 2>&1 &
  else
    local run; run=$(mktemp -d)
    # Debian's nginx.conf, reduced to what serving files needs.
    cat >"$run/nginx.conf" <<CONF
daemon off; worker_processes 1; pid $run/pid; error_log $run/error.log;
events { worker_connections 256; }
http {
  include /etc/nginx/mime.types; default_type application/octet-stream;
  sendfile on; tcp_nopush on; gzip on; access_log off;
  client_body_temp_path $run; proxy_temp_path $run; fastcgi_temp_path $run;
  uwsgi_temp_path $run; scgi_temp_path $run;
  server { listen 127.0.0.1:$2; root $(realpath "$1"); }
}
CONF
    /usr/sbin/nginx -p "$run" -c "$run/nginx.conf" &
  fi
  server=$!
}

port=8765
for dir in "$@"; do
  serve "$dir" "$port"
  trap 'kill $server 2>/dev/null' EXIT
  sleep 1
  url="http://127.0.0.1:$port/index.html"
  reports=$(mktemp -d)
  for run in 1 2 3; do
    CHROME_PATH=/usr/bin/chromium "$tools/node_modules/.bin/lighthouse" "$url" --quiet --output=json \
      --output-path="$reports/$run.json" --form-factor=mobile \
      --chrome-flags="--headless=new --no-sandbox --disable-gpu --disable-background-networking --disable-component-update --disable-sync --no-first-run" \
      >/dev/null 2>&1 || echo "lighthouse run $run failed" >&2
  done
  echo "== $dir (served by $server_kind)"
  /usr/bin/python3 - "$reports" <<'PY'
import json, statistics, sys, pathlib
runs = [json.loads(p.read_text()) for p in sorted(pathlib.Path(sys.argv[1]).glob('*.json'))]
def median(f):
    return statistics.median(f(r) for r in runs)
cats = ['performance', 'accessibility', 'best-practices', 'seo']
for c in cats:
    print(f"{c:16s} {median(lambda r: (r['categories'][c]['score'] or 0) * 100):.0f}")
for a, unit in [('cumulative-layout-shift', ''), ('largest-contentful-paint', ' ms'), ('first-contentful-paint', ' ms'),
                ('total-blocking-time', ' ms'), ('total-byte-weight', ' B')]:
    print(f"{a:26s} {median(lambda r: r['audits'][a]['numericValue']):.3f}{unit}")
for r in runs[:1]:
    for c in cats:
        for ref in r['categories'][c]['auditRefs']:
            audit = r['audits'][ref['id']]
            if ref['weight'] > 0 and audit['score'] is not None and audit['score'] < 1:
                print(f"  {c}: {ref['id']} {audit['score']}: {audit['title']}")
PY
  /usr/bin/python3 "$root/bench/first_screen_bytes.py" "$url"
  kill $server 2>/dev/null || true
  rm -rf "$reports"
done
