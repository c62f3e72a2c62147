// The full-screen viewer. Without script each thumbnail's link shows its
// picture; with it, PhotoSwipe (loaded on the first open) shows the album with
// keys, swipes, buttons and zoom. The address's fragment names the photo shown,
// so a shared link opens it and Back closes it. Where the module cannot load
// (some browsers refuse modules from file://), the link is followed instead.
(function () {
  'use strict';
  var base = document.currentScript ? document.currentScript.src : location.href;
  var moduleUrl = new URL('vendor/photoswipe/photoswipe.esm.min.js', base).href;
  var styleUrl = new URL('vendor/photoswipe/photoswipe.css', base).href;
  var typeOfExtension = { avif: 'image/avif', webp: 'image/webp', jpg: 'image/jpeg', png: 'image/png' };
  var cells = [];
  var viewer = null;
  var loading = null;
  var pushed = false;

  function load() {
    if (!loading) {
      var link = document.createElement('link');
      link.rel = 'stylesheet';
      link.href = styleUrl;
      document.head.appendChild(link);
      loading = import(moduleUrl).then(function (module) { return module.default; });
    }
    return loading;
  }

  // The srcset of the format the browser took for the thumbnail: one it shows.
  function srcsetOf(cell) {
    var img = cell.querySelector('img');
    var match = /\.([a-z]+)(?:[?#].*)?$/.exec(img.currentSrc || '');
    var type = match && typeOfExtension[match[1]];
    var sources = cell.querySelectorAll('source');
    for (var i = 0; i < sources.length; i++)
      if (sources[i].type === type) return sources[i].srcset;
    return img.srcset;
  }

  function slideOf(cell) {
    var img = cell.querySelector('img');
    // The img's width and height are the largest picture's, which the link opens.
    return {
      src: cell.querySelector('a').href,
      srcset: srcsetOf(cell),
      width: Number(img.getAttribute('width')),
      height: Number(img.getAttribute('height')),
      alt: img.alt,
      // The thumbnail, already shown, stands in until the large picture comes.
      msrc: img.currentSrc || img.src,
      thumbCropped: true,
      element: cell
    };
  }

  // Room below the picture for its caption, where the screen is wide enough
  // to give it (on a phone the caption sits in the band a photo leaves).
  function paddingOf(viewport, slide) {
    var caption = slide.element && slide.element.querySelector('figcaption');
    var room = caption && caption.textContent.trim() && viewport.x >= 600 ? 72 : 0;
    return { top: 0, bottom: room, left: 0, right: 0 };
  }

  // + and - (and =) zoom in and out as the wheel does.
  function onKey(event) {
    var key = event.originalEvent.key;
    var slide = viewer.currSlide;
    if (!slide || (key !== '+' && key !== '=' && key !== '-')) return;
    event.preventDefault();
    var levels = slide.zoomLevels;
    var to = key === '-' ? Math.max(levels.initial, slide.currZoomLevel / 1.5)
                         : Math.min(levels.max, slide.currZoomLevel * 1.5);
    slide.zoomTo(to, undefined, 200);
  }

  function indexOfHash() {
    var id = decodeURIComponent(location.hash.slice(1));
    for (var i = 0; i < cells.length; i++)
      if (id && cells[i].id === id) return i;
    return -1;
  }

  function showCaption(element) {
    element.replaceChildren();
    var caption = viewer.currSlide.data.element.querySelector('figcaption');
    if (caption)
      caption.childNodes.forEach(function (node) { element.appendChild(node.cloneNode(true)); });
  }

  // The viewer's words in the page's language, from the grid's data-* attributes
  // (PhotoSwipe's own English where one is missing).
  function wordsOfPage() {
    var data = document.querySelector('.photos').dataset;
    var names = { close: 'closeTitle', zoom: 'zoomTitle', previous: 'arrowPrevTitle', next: 'arrowNextTitle',
                  notLoaded: 'errorMsg' };
    var words = {};
    Object.keys(names).forEach(function (key) { if (data[key]) words[names[key]] = data[key]; });
    return words;
  }

  function open(index, fromAddress) {
    return load().then(function (PhotoSwipe) {
      if (viewer) return;
      var still = matchMedia('(prefers-reduced-motion: reduce)').matches;
      viewer = new PhotoSwipe(Object.assign({
        dataSource: cells.map(slideOf),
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
      // Back from a reload with the viewer open: the entry it pushed is still there.
      if (fromAddress && history.state && history.state.viewer) pushed = true;
      viewer.on('keydown', onKey);
      viewer.on('bindEvents', function () {
        viewer.element.setAttribute('aria-modal', 'true');
        viewer.element.setAttribute('aria-label', document.title);
      });
      viewer.on('uiRegister', function () {
        viewer.ui.registerElement({
          name: 'caption', order: 9, isButton: false, appendTo: 'root',
          onInit: function (element) {
            element.setAttribute('aria-live', 'polite');
            viewer.on('change', function () { showCaption(element); });
            if (viewer.currSlide) showCaption(element);
          }
        });
      });
      viewer.on('change', function () {
        var hash = '#' + viewer.currSlide.data.element.id;
        if (location.hash === hash) return;
        if (!pushed && !fromAddress) {
          history.pushState({ viewer: true }, '', hash);
          pushed = true;
        } else {
          history.replaceState(history.state, '', hash);
        }
      });
      var last = null;
      viewer.on('close', function () { last = viewer.currSlide && viewer.currSlide.data.element.querySelector('a'); });
      viewer.on('destroy', function () {
        viewer = null;
        // Focus goes to the photo shown last, however the viewer was opened.
        if (last) last.focus();
        if (pushed) {
          pushed = false;
          history.back();
        } else if (indexOfHash() >= 0) {
          history.replaceState(null, '', location.pathname + location.search);
        }
      });
      viewer.init();
    });
  }

  function onClick(event) {
    var a = event.target.closest('.photos a');
    if (!a || event.button !== 0 || event.ctrlKey || event.metaKey || event.shiftKey || event.altKey) return;
    event.preventDefault();
    open(cells.indexOf(a.closest('li')), false).catch(function () { location.href = a.href; });
  }

  function onAddressChange() {
    var index = indexOfHash();
    if (viewer && index < 0) {
      pushed = false;
      viewer.close();
    } else if (!viewer && index >= 0) {
      open(index, true).catch(function () {});
    }
  }

  cells = Array.prototype.slice.call(document.querySelectorAll('.photos > li'));
  document.addEventListener('click', onClick);
  window.addEventListener('popstate', onAddressChange);
  // The viewer's code is fetched as soon as the user reaches for a photo.
  var grid = document.querySelector('.photos');
  if (grid) {
    grid.addEventListener('pointerdown', function () { load().catch(function () {}); }, { once: true });
    grid.addEventListener('focusin', function () { load().catch(function () {}); }, { once: true });
  }
  if (indexOfHash() >= 0) open(indexOfHash(), true).catch(function () {});
})();
