// The saved game lives in the browser's IndexedDB: its folder is read in
// before the program starts, so a game saved before a reload is there again.
Module.preRun = [].concat(Module.preRun || [], function () {
  FS.mkdir('/partite');
  FS.mount(IDBFS, {}, '/partite');
  FS.chdir('/partite');
  addRunDependency('partite');
  FS.syncfs(true, function (error) {
    if (error) {
      console.warn('bosco: the browser storage cannot be read:', error);
    }
    removeRunDependency('partite');
  });
});
