object ZolFrame: TZolFrame
end
