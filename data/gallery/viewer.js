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
      element: cell
    };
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
        bgOpacity: 0.92
      }, wordsOfPage()));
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
      viewer.on('destroy', function () {
        viewer = null;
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
