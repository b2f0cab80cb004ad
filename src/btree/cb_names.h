// Names of the engine's function, context and error numbers and the two-line failure report.
#pragma once
#include <string>

namespace tk {

const char* cb_function_name(int number);
const char* cb_context_name(int number);
const char* cb_error_name(int number);

// "context: <context>, function: <function>\n<error>\n"
std::string cb_failure_report(int context, int function, int error);
// The report of the engine's present status numbers, to the remote caller when the program
// runs remote, else to standard error.
void cb_print_failure();

}  // namespace tk
