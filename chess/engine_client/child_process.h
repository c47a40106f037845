#pragma once

// A program started with its standard input and output on one local socket of ours, for
// line-based conversations (UCI engines). The program gets an argument vector, never a shell
// line; its standard error goes to /dev/null. Writes never block and never raise SIGPIPE: a
// program that stops reading gets its lines dropped and the write reports failure.

#include <string>
#include <sys/types.h>
#include <vector>

namespace chess {

class ChildProcess {
public:
    ChildProcess() = default;
    ~ChildProcess(); // kills a program still running
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // False with a one-line reason when the program cannot be started.
    bool Start(const std::string& program, const std::vector<std::string>& args,
               std::string& error);
    bool Running() const { return pid_ > 0; }
    pid_t Pid() const { return pid_; }

    // The line and a newline; false when the program does not take it.
    bool WriteLine(const std::string& line);
    // Blocks until a whole line (without its newline) or the end of the output; false at the
    // end. Meant for one reader thread.
    bool ReadLine(std::string& line);
    // Ends a blocked ReadLine (it then returns false) without ending the program.
    void ShutdownReading();

    // Ends the program (SIGKILL) and reaps it.
    void Kill();
    // Reaps the program if it has ended; true when it is gone.
    bool Reap();

private:
    pid_t pid_ = -1;
    int fd_ = -1;
    std::string buffer_;
};

} // namespace chess
