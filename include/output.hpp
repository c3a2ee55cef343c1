#pragma once
// Writing the linked script and the dependency file: to standard output, into
// a descriptor or a device, or in place of a regular file atomically.
#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

#include "vesk/fd.hpp"

class path_memo;

/// `path` made absolute against the working directory; empty stays empty.
std::string absolute(const std::string& path);
/// The permission bits of a new output file: 0666, plus the executable bits of
/// `main` when `text` starts with "#!", less the umask.
mode_t output_mode(const std::string& text, const std::string& main);
/// Writes `text` whole to standard output.
void write_stdout(const std::string& text);

/// One output of a link, settled from its name before the link moves
/// elsewhere: "-" and the names of this process's descriptors (/dev/stdout,
/// /dev/fd/N, /proc/self/fd/N) are written into that descriptor; an existing
/// file that is not a regular one (a device, a FIFO) is opened and written
/// into; any other name is a regular file that is replaced whole by rename,
/// the file that a symbolic link names rather than the link.
class output_file {
 public:
  /// `what` names the output in messages ("output file", "dependency file").
  output_file(const std::string& name, const char* what);
  output_file(const output_file&) = delete;
  output_file& operator=(const output_file&) = delete;
  ~output_file();

  /// Raises std::runtime_error when `input`, a file the link reads, is the
  /// regular file that this output replaces; the message names it `shown`.
  void refuse_as_input(const std::string& input, const std::string& shown, path_memo* memo) const;
  /// Raises std::runtime_error when `other` replaces the same file or writes
  /// into the same open file, pipe or device (but the null device).
  void refuse_same(const output_file& other) const;
  /// Whether `write` writes into the target itself (a descriptor or device),
  /// which no `roll_back` can undo.
  bool writes_now() const { return kind_ != replaced; }
  /// The absolute path of the regular file that the output ends up in; empty
  /// for a device, a FIFO, or a descriptor that writes no regular file.
  std::string file_path() const;
  /// Writes `text` with the permission bits `mode`: into the descriptor or
  /// device now, or into an unnamed file in the target's folder (a named one
  /// beside the target where the file system has none), which `commit` puts
  /// in place.
  void write(const std::string& text, mode_t mode);
  /// For a regular file: opens the unnamed file that `write` writes into
  /// now, so that `append` can fill it before the rest of the text is known;
  /// nothing is seen on disk before `commit`. False where there is none (a
  /// descriptor, a device, a file system without unnamed files, an error that
  /// `write` then reports).
  bool open_early();
  /// Adds `text` to the file that `open_early` opened, before `write` adds
  /// the rest; an error is reported by `write`.
  void append(std::string_view text);
  /// Puts the written file in place of the target. Where the file system can
  /// exchange two names, the old file is kept aside until `finish`, so that
  /// `roll_back`, or a signal before `finish`, brings it back; a file that the
  /// commit created is removed by either.
  void commit();
  /// Undoes the commit: brings the old file back, or removes a file that the
  /// commit created.
  void roll_back() noexcept;
  /// Makes the commit final: removes the old file kept aside.
  void finish() noexcept;

 private:
  enum kind { descriptor, device, replaced };
  void settle();
  void identify(const struct stat& st);
  void name_temp();
  void drop_temp_name() noexcept;
  void release_temp_name() noexcept;

  std::string name_;  ///< as given, for messages
  const char* what_;
  kind kind_ = replaced;
  int fd_number_ = -1;     ///< the descriptor of kind `descriptor`
  vesk::unique_fd held_;   ///< a copy of it, made when the output is settled
  int held_error_ = 0;     ///< why there is none
  std::string path_;       ///< the file written or replaced
  bool followed_ = false;  ///< `path_` is what a symbolic link `name_` leads to
  /// The name messages give the file by: as given, or the file a link leads to.
  const std::string& shown() const { return followed_ ? path_ : name_; }
  bool existed_ = false;  ///< a regular file was at `path_` when the run began
  bool known_ = false;    ///< the identity of what is written is known:
  dev_t dev_ = 0;         ///< that file, or what the descriptor or device opens
  ino_t ino_ = 0;
  bool discards_ = false;      ///< it is the null device, which any number may share
  bool folder_known_ = false;  ///< for a new file: the identity of its folder
  dev_t folder_dev_ = 0;
  ino_t folder_ino_ = 0;
  vesk::unique_fd temp_;   ///< the new file until it is in place
  int append_error_ = 0;   ///< what stopped `append`
  std::string temp_path_;  ///< its name beside `path_`, once it has one
  int temp_slot_ = -1;     ///< the registration of that name for removal on a signal
  bool kept_old_ = false;  ///< `temp_path_` holds the old target after the commit
  bool created_ = false;   ///< the commit created `path_`
  int restore_slot_ = -1;  ///< the registration that puts the old state back on a signal
};

/// The absolute path of the regular file that descriptor `fd` writes; empty
/// when it writes no regular file or one that has no name.
std::string descriptor_file(int fd);

/// Raises std::runtime_error when `input`, named `shown`, is a file that one
/// of `outputs` replaces, before it is read.
void refuse_output_as_input(const std::vector<const output_file*>& outputs,
                            const std::string& input, const std::string& shown, path_memo* memo);
