// Runs before the game's code: fetches the packs of the game's files (the title's one at once,
// while the game's code still compiles), writes them into the page's file system, and gives the
// test its read-only hook.
var Module = typeof Module !== 'undefined' ? Module : {};
(function () {
  Module.canvas = document.getElementById('canvas');
  Module.fpLog = [];
  Module.print = function (text) { Module.fpLog.push(text); console.log(text); };
  Module.printErr = function (text) { Module.fpLog.push(text); console.warn(text); };

  function fetchBytes(url) {
    return fetch(url).then(function (r) {
      if (!r.ok) throw new Error(url + ': ' + r.status);
      return r.arrayBuffer();
    });
  }
  function fetchPack(name) {
    return Promise.all([fetchBytes(name + '.pack.json'), fetchBytes(name + '.pack')]).then(function (parts) {
      return { index: JSON.parse(new TextDecoder().decode(parts[0])), bytes: parts[1] };
    });
  }
  function writePack(pack) {
    pack.index.files.forEach(function (f) {
      var dir = f.path.substring(0, f.path.lastIndexOf('/'));
      if (dir) FS.mkdirTree(dir);
      FS.writeFile(f.path, new Uint8Array(pack.bytes, f.offset, f.size));
    });
  }
  var fetching = { title: fetchPack('title') };
  Module.fpLoadPack = function (name) {
    if (!fetching[name]) fetching[name] = fetchPack(name);
    return fetching[name].then(writePack);
  };

  function showNote(text) {
    var note = document.getElementById('note');
    note.textContent = text;
    note.style.display = 'flex';
  }
  // The models come compressed: meshoptimizer's decoder (a script of its own) must be ready
  // before the game reads one. It loads while the game's code compiles.
  var decoderReady = new Promise(function (resolve, reject) {
    var script = document.createElement('script');
    script.src = 'meshopt_decoder.js';
    script.onload = function () { globalThis.MeshoptDecoder.ready.then(resolve, reject); };
    script.onerror = function () { reject(new Error('meshopt_decoder.js did not load')); };
    document.head.appendChild(script);
  });
  Module.preRun = [].concat(Module.preRun || [], function () {
    addRunDependency('meshopt_decoder');
    decoderReady.then(function () { removeRunDependency('meshopt_decoder'); },
                      function (e) { showNote('The game cannot start: ' + e.message); });
  });

  if (!document.createElement('canvas').getContext('webgl2')) {
    showNote('This browser cannot show the game (it has no WebGL 2).');
  }
  Module.onAbort = function (what) { showNote('The game stopped: ' + what); };

  Module.fpTest = {
    where: function (path) {
      if (!Module.calledRun) return { found: false };
      return JSON.parse(Module.ccall('fp_test_where', 'string', ['string'], [path]));
    },
    status: function () {
      if (!Module.calledRun) return { scene: '' };
      return JSON.parse(Module.ccall('fp_test_status', 'string', [], []));
    },
  };
})();
