// The full-screen viewer's loader. Without script each thumbnail's link shows
// its picture; with it, the viewer (viewer-core.js and PhotoSwipe, fetched as
// soon as the reader reaches for a photo) shows the album with keys, swipes,
// buttons and zoom. The address's fragment names the photo shown, so a shared
// link opens it and Back closes it. Where the module cannot load (some
// browsers refuse modules from file://), the link is followed instead. This
// file is all the first screen pays for.
(function () {
  'use strict';
  var base = document.currentScript ? document.currentScript.src : location.href;
  var moduleUrl = new URL('viewer-core.js', base).href;
  var styleUrl = new URL('vendor/photoswipe/photoswipe.css', base).href;
  var cells = Array.prototype.slice.call(document.querySelectorAll('.photos > li'));
  var loading = null;
  var viewer = null;  // viewer-core's, once loaded
  var pending = null;  // the open waiting for the code, which Escape calls off

  // A fragment that is not valid percent-encoding names no photo.
  function indexOfHash() {
    var id;
    try {
      id = decodeURIComponent(location.hash.slice(1));
    } catch (e) {
      return -1;
    }
    for (var i = 0; i < cells.length; i++)
      if (id && cells[i].id === id) return i;
    return -1;
  }

  function load() {
    if (!loading) {
      var link = document.createElement('link');
      link.rel = 'stylesheet';
      link.href = styleUrl;
      document.head.appendChild(link);
      loading = import(moduleUrl).then(function (module) {
        return module.default(cells, indexOfHash).then(function (made) { return (viewer = made); });
      });
    }
    return loading;
  }

  // How: 'click', 'address' (the fragment changed) or 'load' (the page came with one).
  function open(index, how, link) {
    var ticket = pending = { link: link };
    if (link) link.classList.add('opening');
    function done() {
      if (link) link.classList.remove('opening');
      var mine = pending === ticket;
      if (mine) pending = null;
      return mine;
    }
    return load().then(function () {
      if (done()) viewer.open(index, how);
    }, function (error) {
      if (done()) throw error;
    });
  }

  function onClick(event) {
    var a = event.target.closest('.photos a');
    if (!a || event.button !== 0 || event.ctrlKey || event.metaKey || event.shiftKey || event.altKey) return;
    event.preventDefault();
    open(cells.indexOf(a.closest('li')), 'click', a).catch(function () { location.href = a.href; });
  }

  // Escape before the code has come calls the open off.
  function onKeyDown(event) {
    if (event.key !== 'Escape') return;
    if (viewer) return viewer.escape();
    if (!pending) return;
    if (pending.link) pending.link.classList.remove('opening');
    pending = null;
    if (indexOfHash() >= 0) history.replaceState(null, '', location.pathname + location.search);
  }

  // Back or Forward, a link or a pasted address: the viewer follows the fragment.
  function onAddressChange() {
    if (viewer) return viewer.follow();
    var index = indexOfHash();
    if (index >= 0 && !pending) open(index, 'address').catch(function () {});
  }

  document.addEventListener('click', onClick);
  document.addEventListener('keydown', onKeyDown);
  window.addEventListener('popstate', onAddressChange);
  window.addEventListener('hashchange', onAddressChange);
  var grid = document.querySelector('.photos');
  if (grid) {
    grid.addEventListener('pointerdown', function () { load().catch(function () {}); }, { once: true });
    grid.addEventListener('focusin', function () { load().catch(function () {}); }, { once: true });
  }
  if (indexOfHash() >= 0) open(indexOfHash(), 'load').catch(function () {});
})();
