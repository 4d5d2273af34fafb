// The program's standard descriptors in a web page, linked in with
// --js-library in place of Emscripten's own: they reach the page's terminal
// (terminal.js), which the page hands to the module as Module.terminal.
//
// Emscripten's stock descriptors print the output a line at a time to the
// browser's console, so a prompt that ends without a line end would stay
// hidden while the program waits, and read the input from window.prompt.
// Here a write is on the screen at once, and a read waits for the user's next
// line: fd_read is an Asyncify import, so the program's stack is put aside
// while the page goes on, and taken up again when the line is sent.
mergeInto(LibraryManager.library, {
  // The read of a terminal in canonical mode: what the user has sent and the
  // program not yet read, at most to the end of one line, and nothing at
  // all (the end of the input) for a Ctrl+D on an empty line.
  fd_read__deps: ['$Asyncify'],
  fd_read: function (fd, iov, iovcnt, pnum) {
    if (fd !== 0)
      return {{{ cDefine('EBADF') }}};
    var room = 0;
    for (var i = 0; i < iovcnt; i++)
      room += HEAPU32[(iov >> 2) + 2 * i + 1];
    return Asyncify.handleSleep(function (wakeUp) {
      Module['terminal'].read(room, function (bytes) {
        // The memory may have grown while the program waited: HEAPU8 and
        // HEAPU32 are the views of the memory as it is now.
        var given = 0;
        for (var i = 0; i < iovcnt && given < bytes.length; i++) {
          var base = HEAPU32[(iov >> 2) + 2 * i];
          var length = Math.min(HEAPU32[(iov >> 2) + 2 * i + 1], bytes.length - given);
          HEAPU8.set(bytes.subarray(given, given + length), base);
          given += length;
        }
        HEAPU32[pnum >> 2] = given;
        wakeUp(0);
      });
    });
  },

  // Standard output and standard error both go to the screen, as in a
  // terminal, at once and whole.
  fd_write__deps: [],
  fd_write__postset: '',
  fd_write: function (fd, iov, iovcnt, pnum) {
    if (fd !== 1 && fd !== 2)
      return {{{ cDefine('EBADF') }}};
    var written = 0;
    for (var i = 0; i < iovcnt; i++) {
      var base = HEAPU32[(iov >> 2) + 2 * i];
      var length = HEAPU32[(iov >> 2) + 2 * i + 1];
      Module['terminal'].write(HEAPU8.subarray(base, base + length));
      written += length;
    }
    HEAPU32[pnum >> 2] = written;
    return 0;
  },

  // A terminal can't be repositioned: input that was read but not used stays
  // read, as it does in a terminal.
  fd_seek: function (fd, offset_low, offset_high, whence, newOffset) {
    return fd <= 2 ? {{{ cDefine('ESPIPE') }}} : {{{ cDefine('EBADF') }}};
  },

  fd_close: function (fd) {
    return 0;
  },

  // The descriptors never report that a read or a write would block, so
  // this is asked only in theory; each standard descriptor is ready, and the
  // read that follows waits for the user.
  __syscall_poll: function (fds, nfds, timeout) {
    var ready = 0;
    for (var i = 0; i < nfds; i++) {
      var pollfd = fds + {{{ C_STRUCTS.pollfd.__size__ }}} * i;
      var fd = {{{ makeGetValue('pollfd', C_STRUCTS.pollfd.fd, 'i32') }}};
      var events = {{{ makeGetValue('pollfd', C_STRUCTS.pollfd.events, 'i16') }}};
      var revents = fd >= 0 && fd <= 2 ? events & ({{{ cDefine('POLLIN') }}} | {{{ cDefine('POLLOUT') }}})
                                       : {{{ cDefine('POLLNVAL') }}};
      if (revents)
        ready++;
      {{{ makeSetValue('pollfd', C_STRUCTS.pollfd.revents, 'revents', 'i16') }}};
    }
    return ready;
  },
});
