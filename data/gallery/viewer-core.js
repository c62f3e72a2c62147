// The full-screen viewer, loaded by viewer.js when the reader first reaches
// for a photo: PhotoSwipe with the gallery's captions, words, history and keys.
import PhotoSwipe from './vendor/photoswipe/photoswipe.esm.min.js';

// One-pixel pictures (made by vignar-batch) that tell whether the browser
// shows a format; a thumbnail far down has not loaded yet to tell it.
const samples = {
  'image/avif': 'AAAAHGZ0eXBhdmlmAAAAAGF2aWZtaWYxbWlhZgAAAOptZXRhAAAAAAAAACFoZGxyAAAAAAAAAABwaWN0AAAAAAAAAAAAAAAAAAAAAA5waXRtAAAAAAABAAAAImlsb2MAAAAAREAAAQABAAAAAAEOAAEAAAAAAAAAGAAAACNpaW5mAAAAAAABAAAAFWluZmUCAAAAAAEAAGF2MDEAAAAAamlwcnAAAABLaXBjbwAAABNjb2xybmNseAABAA0ABoAAAAAMYXYxQ4EADAAAAAAUaXNwZQAAAAAAAAABAAAAAQAAABBwaXhpAAAAAAMICAgAAAAXaXBtYQAAAAAAAAABAAEEgYIDhAAAACBtZGF0EgAKCBgABggIaDQgMgof8D///8QAAK9w',
  'image/webp': 'UklGRiQAAABXRUJQVlA4IBgAAAAwAQCdASoBAAEAD8D+JaQAA3AA/uVqAAA='
};
let cells = [];
let indexOfHash = null;
let type = null;  // the format the viewer asks for
let viewer = null;
let pushed = false;  // the entry below the viewer's own is the page: closing goes back to it
let pushOnMove = false;  // opened by a click: the first photo shown gets an entry of its own
let closeWhenOpen = false;
let returning = null;  // the photo focused on closing, to keep in view once Back has scrolled

function canShow(type) {
  return new Promise(function (done) {
    if (!samples[type]) return done(true);
    let img = new Image();
    img.onload = function () { done(img.width > 0); };
    img.onerror = function () { done(false); };
    img.src = 'data:' + type + ';base64,' + samples[type];
  });
}

function srcsetOf(cell, type) {
  let sources = cell.querySelectorAll('source');
  for (let i = 0; i < sources.length; i++)
    if (sources[i].type === type) return sources[i].srcset;
  return cell.querySelector('img').srcset;
}

function slideOf(cell, type) {
  let img = cell.querySelector('img');
  // The img's width and height are the largest picture's, which the link opens.
  return {
    src: cell.querySelector('a').href,
    srcset: srcsetOf(cell, type),
    width: Number(img.getAttribute('width')),
    height: Number(img.getAttribute('height')),
    alt: img.alt,
    // The thumbnail, once shown, stands in until the large picture comes;
    // one not loaded yet would only cost a request.
    msrc: img.complete && img.naturalWidth ? img.currentSrc : undefined,
    thumbCropped: true,
    element: cell
  };
}

// A caption's texts, for the viewer; the grid hides its title from readers
// (the photo's link says it), the viewer does not.
function fillCaption(element, cell) {
  element.replaceChildren();
  let caption = cell.querySelector('figcaption');
  if (caption)
    caption.childNodes.forEach(function (node) {
      let copy = element.appendChild(node.cloneNode(true));
      if (copy.removeAttribute) copy.removeAttribute('aria-hidden');
    });
}

// Room below the picture for its caption, as tall as the caption really is,
// where the screen is wide enough to give it (on a phone the caption sits in
// the band a photo leaves). Asked four times per layout: measured once.
let measurer = null;
let heights = {};
function paddingOf(viewport, data) {
  let room = 0;
  if (viewport.x >= 600 && data.element && data.element.querySelector('figcaption')) {
    let key = data.element.id + ' ' + viewport.x + ' ' + viewport.y;
    if (!(key in heights)) {
      if (!measurer) {
        measurer = document.createElement('div');
        measurer.className = 'pswp__caption';
        measurer.setAttribute('aria-hidden', 'true');
        measurer.style.visibility = 'hidden';
        ((viewer && viewer.element) || document.body).appendChild(measurer);
      }
      measurer.style.width = viewport.x + 'px';
      fillCaption(measurer, data.element);
      heights[key] = measurer.offsetHeight;
    }
    room = heights[key];
  }
  return { top: 0, bottom: room, left: 0, right: 0 };
}

// Tab and Shift+Tab go round the viewer's buttons (and a caption that scrolls).
function focusNext(event) {
  let stops = [].filter.call(viewer.element.querySelectorAll('button, [tabindex="0"]'), function (el) {
    return !el.disabled && el.offsetParent && getComputedStyle(el).visibility !== 'hidden';
  });
  if (!stops.length) return;
  let at = stops.indexOf(document.activeElement);
  let back = event.originalEvent.shiftKey;
  stops[back ? (at <= 0 ? stops.length - 1 : at - 1) : (at + 1) % stops.length].focus();
  event.preventDefault();
  event.originalEvent.preventDefault();
}

// + and - (and =) zoom in and out as the wheel does; Home and End go to the
// first and last photo.
function onKey(event) {
  let key = event.originalEvent.key;
  let slide = viewer.currSlide;
  if (key === 'Tab') return focusNext(event);
  // The caption, when focused, scrolls with the up and down arrows.
  if ((key === 'ArrowUp' || key === 'ArrowDown') && event.originalEvent.target.classList.contains('pswp__caption'))
    return event.preventDefault();
  if (key === 'Home' || key === 'End') {
    event.preventDefault();
    return viewer.goTo(key === 'Home' ? 0 : viewer.getNumItems() - 1);
  }
  if (!slide || (key !== '+' && key !== '=' && key !== '-')) return;
  event.preventDefault();
  let levels = slide.zoomLevels;
  let to = key === '-' ? Math.max(levels.initial, slide.currZoomLevel / 1.5)
                       : Math.min(levels.max, slide.currZoomLevel * 1.5);
  slide.zoomTo(to, undefined, 200);
}

function pageAddress() { return location.pathname + location.search; }

// Safari throws at the hundredth history change within ten seconds, which a
// held arrow key reaches in a large album, and the viewer then stops: the
// address follows the photo once the moves pause.
let addressTimer = 0;
function addressLater(hash) {
  clearTimeout(addressTimer);
  addressTimer = setTimeout(function () {
    addressTimer = 0;
    if (location.hash !== hash) history.replaceState(history.state, '', hash);
  }, 250);
}

// Readers hear where they are, and the caption when there is one.
function showCaption(element, status) {
  let cell = viewer.currSlide.data.element;
  fillCaption(element, cell);
  element.scrollTop = 0;
  if (element.scrollHeight > element.clientHeight) element.setAttribute('tabindex', '0');
  else element.removeAttribute('tabindex');
  let words = [(viewer.currIndex + 1) + ' / ' + viewer.getNumItems()];
  element.childNodes.forEach(function (node) { words.push(node.textContent); });
  status.textContent = words.join('. ');
}

// The next smaller width where the large picture is missing, and at last
// the thumbnail, instead of an empty viewer.
function fallbackOf(content, message) {
  let data = content.data;
  let failed = content.element && content.element.currentSrc;
  let widths = (data.srcset || '').split(',').map(function (entry) {
    let part = entry.trim().split(/\s+/);
    return { url: new URL(part[0], location.href).href, width: parseInt(part[1], 10) || 0 };
  }).sort(function (a, b) { return b.width - a.width; });
  let below = Infinity;
  widths.forEach(function (w) { if (w.url === failed) below = w.width; });
  let urls = widths.filter(function (w) { return w.width < below; }).map(function (w) { return w.url; });
  if (data.msrc) urls.push(data.msrc);
  if (!urls.length) return null;
  let img = document.createElement('img');
  img.className = 'pswp__img';
  img.alt = data.alt || '';
  img.style.cssText = 'width:100%;height:100%';
  img.onerror = function () {
    if (urls.length) img.src = urls.shift();
    else img.replaceWith(message);
  };
  img.src = urls.shift();
  return img;
}

// The viewer's words in the page's language, from the grid's data-* attributes
// (PhotoSwipe's own English where one is missing).
function wordsOfPage() {
  let data = document.querySelector('.photos').dataset;
  let names = { close: 'closeTitle', zoom: 'zoomTitle', previous: 'arrowPrevTitle', next: 'arrowNextTitle',
                notLoaded: 'errorMsg' };
  let words = {};
  Object.keys(names).forEach(function (key) { if (data[key]) words[names[key]] = data[key]; });
  return words;
}

function setBackground(inert) {
  document.querySelectorAll('body > header, body > main').forEach(function (el) { el.inert = inert; });
}

// The photo shown last gets the focus, with its ring, and stays in view.
function returnTo(link) {
  link.classList.add('back');
  link.addEventListener('blur', function () { link.classList.remove('back'); }, { once: true });
  link.focus({ preventScroll: true });
  link.scrollIntoView({ block: 'nearest' });
}

// A page opened on a photo gets the page itself below it in the history, so
// that Back closes the viewer there too. Safari and Chrome skip, going Back,
// an entry that a page added before its reader did anything: it is added at
// the reader's first key (Escape aside, which closes) or tap.
const acts = ['keydown', 'pointerdown', 'pointerup'];
let waiting = null;
function pushOnFirstAct() {
  waiting = function (event) {
    if (event.key === 'Escape' || (navigator.userActivation && !navigator.userActivation.isActive)) return;
    stopWaiting();
    const hash = location.hash;
    history.replaceState(null, '', pageAddress());
    history.pushState({ viewer: true }, '', hash);
    pushed = true;
  };
  acts.forEach(function (type) { window.addEventListener(type, waiting, true); });
}

function stopWaiting() {
  if (waiting) acts.forEach(function (type) { window.removeEventListener(type, waiting, true); });
  waiting = null;
}

function open(index, how) {
  if (viewer) return;
  const still = matchMedia('(prefers-reduced-motion: reduce)').matches;
  viewer = new PhotoSwipe(Object.assign({
    dataSource: cells.map(function () { return {}; }),
    index: index,
    preload: [1, 2],
    secondaryZoomLevel: 1,
    maxZoomLevel: 1,
    showHideAnimationType: still ? 'none' : 'zoom',
    zoomAnimationDuration: still ? 0 : 333,
    bgOpacity: 1,
    wheelToZoom: true,
    paddingFn: paddingOf,
    returnFocus: false
  }, wordsOfPage()));
  viewer.addFilter('itemData', function (data, i) { return slideOf(cells[i], type); });
  viewer.addFilter('contentErrorElement', function (element, content) { return fallbackOf(content, element) || element; });
  // Back from a reload with the viewer open: the entry it pushed is still there.
  let ours = history.state && history.state.viewer;
  pushed = how !== 'click' && !!ours;
  pushOnMove = how === 'click';
  if (how === 'load' && !ours) pushOnFirstAct();
  closeWhenOpen = false;
  viewer.on('keydown', onKey);
  viewer.on('bindEvents', function () { if (closeWhenOpen) viewer.close(); });
  viewer.on('uiRegister', function () {
    viewer.ui.registerElement({
      name: 'caption', order: 9, isButton: false, appendTo: 'wrapper',
      onInit: function (element) {
        const status = document.createElement('div');
        status.className = 'hidden';
        status.setAttribute('aria-live', 'polite');
        viewer.element.appendChild(status);
        // A scrolling caption takes the wheel for itself, not for the zoom.
        element.addEventListener('wheel', function (e) {
          if (element.scrollHeight > element.clientHeight) e.stopPropagation();
        });
        viewer.on('change', function () { showCaption(element, status); });
        if (viewer.currSlide) showCaption(element, status);
      }
    });
  });
  viewer.on('change', function () {
    const hash = '#' + viewer.currSlide.data.element.id;
    if (!pushOnMove) return addressLater(hash);
    if (location.hash === hash) return;
    pushOnMove = false;
    history.pushState({ viewer: true }, '', hash);
    pushed = true;
  });
  let last = null;
  viewer.on('close', function () { last = viewer.currSlide && viewer.currSlide.data.element.querySelector('a'); });
  viewer.on('destroy', function () {
    stopWaiting();
    clearTimeout(addressTimer);
    viewer = null;
    measurer = null;
    heights = {};
    setBackground(false);
    if (last) returnTo(last);
    if (pushed) {
      pushed = false;
      returning = last;
      history.back();
    } else if (indexOfHash() >= 0) {
      history.replaceState(null, '', pageAddress());
    }
  });
  viewer.init();
  viewer.element.setAttribute('aria-modal', 'true');
  viewer.element.setAttribute('aria-label', document.title);
  setBackground(true);
}

// PhotoSwipe hears no key while it opens: Escape then closes it after.
function onEscape() {
  if (viewer && viewer.opener.isOpening) closeWhenOpen = true;
}

// The fragment changed (Back, Forward, a link, a pasted address).
function follow() {
  const index = indexOfHash();
  if (returning) {
    // Back has put the scroll where it was when the viewer opened.
    const link = returning;
    returning = null;
    requestAnimationFrame(function () { link.scrollIntoView({ block: 'nearest' }); });
  }
  if (!viewer) {
    if (index >= 0) open(index, 'address');
    return;
  }
  // The browser made this entry: moves take it over, and closing goes back
  // only to an entry the viewer pushed.
  stopWaiting();
  clearTimeout(addressTimer);
  pushOnMove = false;
  pushed = !!(history.state && history.state.viewer);
  if (index < 0) {
    pushed = false;
    viewer.close();
  } else if (index !== viewer.currIndex) {
    viewer.goTo(index);
  }
}

// The viewer of these cells, once the format it asks for is known: the first
// of the grid's that the browser shows.
export default function (gridCells, indexOfFragment) {
  cells = gridCells;
  indexOfHash = indexOfFragment;
  const types = cells.length ? [].map.call(cells[0].querySelectorAll('source'), function (s) { return s.type; }) : [];
  return Promise.all(types.map(canShow)).then(function (shown) {
    type = types[shown.indexOf(true)];
    return { open: open, escape: onEscape, follow: follow };
  });
}
