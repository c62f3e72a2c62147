"""Bytes a page loads for its first screen on a phone (412 x 823 CSS pixels,
device pixel ratio 1.75, as Lighthouse 12's mobile profile), from the browser's
own resource timing: everything loaded by the load and two quiet seconds
(lazy pictures the browser fetched ahead included), and what the first screen
itself needs (the page, its styles and scripts, and the pictures that show in
it); prints both and the requests that left 127.0.0.1.
    first_screen_bytes.py URL"""
import sys
import time
from urllib.parse import urlparse

from selenium import webdriver
from selenium.webdriver.chrome.service import Service

url = sys.argv[1]
options = webdriver.ChromeOptions()
options.binary_location = '/usr/bin/chromium'
for flag in ['--headless=new', '--no-sandbox', '--disable-gpu', '--disable-background-networking',
             '--disable-component-update', '--disable-sync', '--no-first-run']:
    options.add_argument(flag)
options.add_experimental_option('mobileEmulation', {
    'deviceMetrics': {'width': 412, 'height': 823, 'pixelRatio': 1.75}})
driver = webdriver.Chrome(service=Service('/usr/bin/chromedriver'), options=options)
try:
    driver.execute_cdp_cmd('Network.enable', {})
    driver.execute_cdp_cmd('Network.setCacheDisabled', {'cacheDisabled': True})
    driver.get(url)
    time.sleep(2)
    entries = driver.execute_script(
        "return performance.getEntriesByType('navigation').concat(performance.getEntriesByType('resource'))"
        ".map(e => [e.name, e.transferSize || e.encodedBodySize || 0]);")
    total = sum(size for _, size in entries)
    outside = [name for name, _ in entries if urlparse(name).hostname not in ('127.0.0.1', None)]
    print(f"loaded: {total} B in {len(entries)} requests")
    # The pictures that show in the first screen, by the address each img took.
    shown = set(driver.execute_script(
        "return [...document.images].filter(i => { const r = i.getBoundingClientRect();"
        " return r.bottom > 0 && r.top < innerHeight && r.width > 0; }).map(i => i.currentSrc);"))
    needed = [(name, size) for name, size in entries
              if name in shown or not any(name.lower().split('?')[0].endswith(e)
                                          for e in ('.jpg', '.jpeg', '.png', '.webp', '.avif', '.gif'))]
    print(f"first screen: {sum(size for _, size in needed)} B in {len(needed)} requests "
          f"({len(shown)} pictures in view)")
    for name in outside:
        print(f"  request outside the loopback: {name}")
finally:
    driver.quit()
