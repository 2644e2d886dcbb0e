// The environment handed to a program Morvex starts (EXECUTE actions): the
// program's own environment plus variables describing a message.
#ifndef MORVEX_SUPPORT_ENVIRONMENT_BLOCK_H_
#define MORVEX_SUPPORT_ENVIRONMENT_BLOCK_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace morvex {

class EnvironmentBlock {
 public:
  // Adds every variable of the program's own environment exactly as it is
  // (names in any case, values with '@', '=' and anything else unchanged).
  void CopyEnvironment();

  // Sets a variable of the program's own making (MsgFrom, MsgSubject ...).
  // The name is upper-cased (code page 850 folding); in the name and in the
  // value every character below code 32 and every '@', '=', '<' and '>'
  // becomes '*', so text from a message cannot reshape the entry. An
  // existing entry of the (converted) name is replaced. An empty value does
  // nothing at all: the variable is neither set nor removed.
  void Set(std::string_view name, std::string_view value);

  // Removes the entries whose name equals the upper-cased `name`.
  void Remove(std::string_view name);

  // The entries, "NAME=value", in order: the envp of a started program.
  const std::vector<std::string>& entries() const { return entries_; }

  // The size of the block as the system receives it: every entry with its
  // NUL, and one more NUL.
  size_t ByteSize() const;

 private:
  std::vector<std::string> entries_;
};

}  // namespace morvex

#endif  // MORVEX_SUPPORT_ENVIRONMENT_BLOCK_H_
