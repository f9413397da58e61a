// Bodyfit: conversion of molecules to rigid bodies.
#include <string>
#include <vector>

#include "bodyfit/bodyfit_driver.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return bodyfit::Bodyfit_Main(args);
}
