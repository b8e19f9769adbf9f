.PHONY: test demo clean
test:
	bash scripts/test.sh
demo:
	bash scripts/demo.sh
clean:
	rm -rf build
