"""Checks a gallery in a real browser (Debian's chromium through selenium),
served on 127.0.0.1, on a phone's screen: the first screen's pictures come
from a ladder entry at least as wide as they show, nothing shifts, the viewer
opens from the keyboard and follows the arrows and Escape in the address's
fragment, hostile texts stay text, and no request leaves the loopback;
a long caption keeps to a band that leaves the buttons free and swipes
work from it, the page behind the viewer is inert, a shared link opened
fresh closes with Back once the reader has pressed a key, a held arrow
key costs the address few history changes, a malformed fragment raises no
error, and Escape calls off an open still waiting for the viewer's code.
Prints one line per fault and exits 1 when there is any.
    gallery_browser.py GALLERY_DIR"""
import functools
import re
import sys
import threading
import time
from http.server import SimpleHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import urlparse

from selenium import webdriver
from selenium.common.exceptions import NoAlertPresentException
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

faults = []


def check(ok, text):
    if not ok:
        faults.append(text)


class Quiet(SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


server = ThreadingHTTPServer(('127.0.0.1', 0), functools.partial(Quiet, directory=sys.argv[1]))
threading.Thread(target=server.serve_forever, daemon=True).start()
url = f'http://127.0.0.1:{server.server_address[1]}/index.html'

options = webdriver.ChromeOptions()
options.binary_location = '/usr/bin/chromium'
for flag in ['--headless=new', '--no-sandbox', '--disable-gpu', '--disable-background-networking',
             '--disable-component-update', '--disable-sync', '--no-first-run']:
    options.add_argument(flag)
options.add_experimental_option('mobileEmulation', {'deviceMetrics': {'width': 412, 'height': 915, 'pixelRatio': 2.625}})
driver = webdriver.Chrome(service=Service('/usr/bin/chromedriver'), options=options)
driver.execute_cdp_cmd('Page.addScriptToEvaluateOnNewDocument', {'source': """
    window.__errors = []; addEventListener('error', e => __errors.push(e.message));"""})
driver.execute_cdp_cmd('Emulation.setTouchEmulationEnabled', {'enabled': True, 'maxTouchPoints': 5})


def swipe(x0, y0, x1, y1):
    points = [(x0 + (x1 - x0) * i / 8, y0 + (y1 - y0) * i / 8) for i in range(9)]
    for i, (x, y) in enumerate(points):
        driver.execute_cdp_cmd('Input.dispatchTouchEvent', {'type': 'touchStart' if i == 0 else 'touchMove',
                                                            'touchPoints': [{'x': x, 'y': y}]})
        time.sleep(0.015)
    driver.execute_cdp_cmd('Input.dispatchTouchEvent', {'type': 'touchEnd', 'touchPoints': []})
    time.sleep(1)


def viewer_open():
    return driver.execute_script("return !!document.querySelector('.pswp')")


try:
    driver.get(url)
    time.sleep(1.5)

    # Each picture on the first screen, with the width it shows at (a covering
    # picture overflows its cell), in device pixels.
    shown = driver.execute_script("""
        return [...document.querySelectorAll('main img')].filter(i => i.getBoundingClientRect().top < innerHeight)
          .map(i => { const r = i.getBoundingClientRect();
                      const cover = Math.max(r.width, r.height * i.getAttribute('width') / i.getAttribute('height'));
                      return [i.currentSrc, i.complete, Math.round(cover * devicePixelRatio),
                              i.closest('picture').querySelector('source, img').getAttribute('srcset')]; });""")
    check(len(shown) >= 4, f'only {len(shown)} pictures on the first screen')
    for src, complete, needed, srcset in shown:
        ladder = [int(w) for w in re.findall(r' (\d+)w', srcset)]
        width = int(re.search(r'-(\d+)\.\w+$', src).group(1)) if src else 0
        check(complete, f'{src} not loaded')
        check(width >= min(needed, max(ladder)) - 1, f'{src} is {width} px wide for {needed} px shown')

    shift = driver.execute_script("""return new Promise(done => { let sum = 0;
        new PerformanceObserver(list => { for (const e of list.getEntries()) sum += e.value; })
          .observe({type: 'layout-shift', buffered: true});
        setTimeout(() => done(sum), 300); });""")
    check(shift == 0, f'layout shift {shift}')

    sep = driver.execute_script(
        "const t = document.querySelector('figcaption .title ~ time'); return t && getComputedStyle(t, '::before').content")
    check(sep == '" \u00b7 "', f'the title and the date are kept apart by {sep!r}')

    # Hostile names and captions show as text; nothing of them runs.
    check(driver.execute_script("return document.scripts.length") == 1, 'a script element beside the viewer')
    texts = driver.execute_script("return document.body.textContent")
    check('<img src=x onerror=alert(2)>' in texts, 'the HTML caption is not shown as text')
    check('"><b>bold</b>' in texts, 'the hostile title is not shown as text')

    ids = driver.execute_script("return [...document.querySelectorAll('.photos > li')].map(li => li.id)")
    long_id = driver.execute_script("return [...document.querySelectorAll('.photos > li')].reduce((a, b) => "
                                    "b.textContent.length > a.textContent.length ? b : a).id")
    driver.find_element(By.CSS_SELECTOR, '.photos a').send_keys(Keys.ENTER)
    time.sleep(1.5)
    check(driver.execute_script("return !!document.querySelector('.pswp')"), 'the viewer does not open from the keyboard')
    check(driver.execute_script("return location.hash") == '#' + ids[0], 'the fragment does not name the first photo')
    close = driver.execute_script("return document.querySelector('.pswp__button--close').title")
    check(close == driver.execute_script("return document.querySelector('.photos').dataset.close"),
          f"the viewer's close button says {close!r}, not the page's word")
    driver.switch_to.active_element.send_keys(Keys.ARROW_RIGHT)
    time.sleep(1)
    check(driver.execute_script("return location.hash") == '#' + ids[1], 'the right arrow does not show the next photo')
    driver.switch_to.active_element.send_keys(Keys.ESCAPE)
    time.sleep(1)
    check(not driver.execute_script("return !!document.querySelector('.pswp')"), 'Escape does not close the viewer')
    check(driver.execute_script("return location.hash") == '', 'the fragment stays after closing')
    check(driver.execute_script("return document.activeElement.closest('li') && document.activeElement.closest('li').id")
          == ids[1], 'focus is not back on the photo shown last')

    # An address with another photo's fragment, pasted while the viewer is
    # open, moves it; a move and Escape then close it for good.
    driver.find_element(By.CSS_SELECTOR, '.photos a').send_keys(Keys.ENTER)
    time.sleep(1.5)
    driver.get(url + '#' + ids[2])
    time.sleep(1)
    check(viewer_open() and driver.execute_script("return location.hash") == '#' + ids[2],
          'a fragment pasted while the viewer is open does not move it')
    driver.switch_to.active_element.send_keys(Keys.ARROW_RIGHT)
    time.sleep(1)
    driver.switch_to.active_element.send_keys(Keys.ESCAPE)
    time.sleep(1.5)
    check(not viewer_open() and driver.execute_script("return location.hash") == '',
          f'Escape after a pasted fragment leaves the viewer on {driver.execute_script("return location.hash")!r}')

    # A held arrow key: the address follows once the moves pause, so that a
    # large album stays below Safari's limit of history changes (it throws at
    # the hundredth within ten seconds, and the viewer stops).
    driver.find_element(By.CSS_SELECTOR, '.photos a').send_keys(Keys.ENTER)
    time.sleep(1.5)
    driver.execute_script("""window.__changes = 0;
        for (const name of ['pushState', 'replaceState']) { const own = history[name];
          history[name] = function () { __changes++; return own.apply(history, arguments); }; }""")
    driver.switch_to.active_element.send_keys(Keys.ARROW_RIGHT * 40)
    time.sleep(1)
    changes, hash, counter = driver.execute_script(
        "return [__changes, location.hash, document.querySelector('.pswp__counter').textContent]")
    check(changes < 10, f'{changes} history changes for 40 moves')
    check(hash == '#' + ids[int(counter.split('/')[0]) - 1], f'the address names {hash} while the viewer shows {counter}')
    driver.switch_to.active_element.send_keys(Keys.ESCAPE)
    time.sleep(1.5)

    driver.get(url + '#' + ids[1])
    time.sleep(1.5)
    check(driver.execute_script("return !!document.querySelector('.pswp')"), 'a shared link does not open its photo')
    driver.back()
    time.sleep(1)
    check(not driver.execute_script("return !!document.querySelector('.pswp')"), 'Back does not close the viewer')

    # The same link opened fresh: Back closes the viewer and stays on the page.
    driver.get('about:blank')
    driver.get(url + '#' + ids[1])
    time.sleep(1.5)
    check(viewer_open(), 'a shared link opened fresh does not open its photo')
    check(driver.execute_script("return document.querySelector('main').inert"), 'the page behind the viewer is not inert')
    # Safari's Back (and Chromium's own button, which the driver does not
    # press) skips an entry added before the reader did anything: the page
    # goes below the photo at the reader's first key.
    check(driver.execute_script("return history.state") is None,
          'a shared link opened fresh adds a history entry before the reader does anything')
    driver.switch_to.active_element.send_keys(Keys.SHIFT, Keys.TAB)
    check((driver.execute_script("return history.state") or {}).get('viewer'),
          'the page is not put below the photo at the first key')
    check(driver.execute_script("return document.activeElement.matches('.pswp button')"),
          'Shift+Tab does not reach a button of the viewer')
    # The browser shows AVIF: the viewer asks for it, and nothing asks for JPEG.
    check(driver.execute_script("return document.querySelector('.pswp__img:not(.pswp__img--placeholder)').currentSrc")
          .endswith('.avif'), 'the viewer does not show the preferred format')
    jpegs = driver.execute_script(
        "return performance.getEntriesByType('resource').map(e => e.name).filter(n => /vg_pics.*\\.jpg$/.test(n))")
    check(not jpegs, f'JPEG fetched where AVIF shows: {jpegs}')
    driver.back()
    time.sleep(1)
    check(not viewer_open() and driver.current_url == url, f'Back after a fresh shared link goes to {driver.current_url}')

    # A long caption on a phone: a band of a few lines at the bottom, the
    # Close button free to tap, and a swipe on the caption goes to the next photo.
    driver.get(url + '#' + long_id)
    time.sleep(1.5)
    band = driver.execute_script("""const c = document.querySelector('.pswp__caption').getBoundingClientRect();
        const b = document.querySelector('.pswp__button--close').getBoundingClientRect();
        const hit = document.elementFromPoint(b.x + b.width / 2, b.y + b.height / 2);
        return [c.top, c.height, innerHeight, !!hit.closest('.pswp__button--close')];""")
    check(band[1] <= band[2] * 0.35, f'the caption is {band[1]} px tall on a {band[2]} px screen')
    check(band[3], 'something covers the Close button')
    swipe(350, band[0] + 30, 60, band[0] + 30)
    check(driver.execute_script("return location.hash") == '#' + ids[(ids.index(long_id) + 1) % len(ids)],
          'a swipe on the caption does not show the next photo')

    # A fragment that is no valid percent-encoding names no photo and breaks nothing.
    driver.get('about:blank')
    driver.get(url + '#50%')
    time.sleep(1)
    check(not viewer_open(), 'a malformed fragment opens the viewer')
    driver.find_element(By.CSS_SELECTOR, '.photos a').send_keys(Keys.ENTER)
    time.sleep(1.5)
    driver.switch_to.active_element.send_keys(Keys.ESCAPE)
    time.sleep(1)
    errors = driver.execute_script("return __errors")
    check(not errors, f'script errors with a malformed fragment: {errors}')

    # On a slow line, Escape right after the tap calls the open off.
    driver.get(url)
    time.sleep(1)
    driver.execute_cdp_cmd('Network.enable', {})
    driver.execute_cdp_cmd('Network.emulateNetworkConditions', {'offline': False, 'latency': 1500,
                                                                'downloadThroughput': 50000, 'uploadThroughput': 50000})
    driver.find_element(By.CSS_SELECTOR, '.photos a').send_keys(Keys.ENTER)
    driver.switch_to.active_element.send_keys(Keys.ESCAPE)
    time.sleep(4)
    check(not viewer_open() and driver.execute_script("return location.hash") == '',
          'the viewer opens after Escape was pressed while it loaded')
    driver.execute_cdp_cmd('Network.emulateNetworkConditions', {'offline': False, 'latency': 0,
                                                                'downloadThroughput': -1, 'uploadThroughput': -1})

    try:
        driver.switch_to.alert
        faults.append('an alert ran')
    except NoAlertPresentException:
        pass
    names = driver.execute_script(
        "return performance.getEntriesByType('resource').map(e => e.name).concat([location.href])")
    for name in names:
        check(urlparse(name).hostname in ('127.0.0.1', None), f'request outside the loopback: {name}')
finally:
    driver.quit()
    server.shutdown()

for fault in faults:
    print(fault)
sys.exit(1 if faults else 0)
