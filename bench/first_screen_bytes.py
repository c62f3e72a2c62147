"""Bytes a page loads for its first screen on a phone (412 x 915 CSS pixels,
device pixel ratio 2.625, as Lighthouse's mobile profile), from the browser's
own resource timing after the load and a quiet second; prints them and the
requests that left 127.0.0.1.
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
    'deviceMetrics': {'width': 412, 'height': 915, 'pixelRatio': 2.625}})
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
    print(f"first screen: {total} B in {len(entries)} requests")
    for name in outside:
        print(f"  request outside the loopback: {name}")
finally:
    driver.quit()
